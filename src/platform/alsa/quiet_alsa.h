#pragma once

#include <alsa/asoundlib.h>

namespace tonkel {

// Keeps alsa-lib from printing its own error lines on stderr ("ALSA lib
// pulse.c:...: Unable to connect") from this thread while it lives. The
// program tells of a device failure itself, where it shows failures, in
// ALSA's words (snd_strerror); it logs nothing. Only this thread's handler
// is changed, so a stream's own thread and the GUI thread can each be quiet
// without taking the process-wide handler from the other; the handler found
// is put back at the end.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    snd_local_error_handler_t previous_;
};

} // namespace tonkel
