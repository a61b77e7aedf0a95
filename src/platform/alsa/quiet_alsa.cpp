#include "platform/alsa/quiet_alsa.h"

#include <cstdarg>

namespace tonkel {
namespace {

extern "C" void discardAlsaMessage(const char*, int, const char*, int, const char*, va_list) {}

} // namespace

// alsa/error.h declares this one outside its extern "C" block, so C++ would
// look for a mangled name; reach the C symbol under a name of our own.
extern "C" snd_local_error_handler_t setThreadAlsaErrorHandler(snd_local_error_handler_t handler) __asm__(
    "snd_lib_error_set_local");

QuietAlsa::QuietAlsa() : previous_(setThreadAlsaErrorHandler(discardAlsaMessage)) {}

QuietAlsa::~QuietAlsa() { setThreadAlsaErrorHandler(previous_); }

} // namespace tonkel
