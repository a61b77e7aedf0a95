#include "platform/alsa/quiet_alsa.h"

namespace tonkel {
namespace {

extern "C" void discardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

QuietAlsa::QuietAlsa() : previous_(snd_lib_error) { snd_lib_error_set_handler(discardAlsaMessage); }

QuietAlsa::~QuietAlsa() { snd_lib_error_set_handler(previous_); }

} // namespace tonkel
