#pragma once

#include <alsa/asoundlib.h>

namespace tonkel {

// Keeps alsa-lib from printing its own error lines on stderr while it lives
// ("ALSA lib pulse.c:...: Unable to connect"). The program tells of a device
// failure itself, where it shows failures, in ALSA's words (snd_strerror);
// it logs nothing. The handler found is put back at the end.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    snd_lib_error_handler_t previous_;
};

} // namespace tonkel
