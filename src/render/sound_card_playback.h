#pragma once

#include "pattern/tone_pattern.h"
#include "render/exit_status.h"

namespace tonkel {

class StopSignals;

// Plays the pattern's ideal samples through ALSA's default device with the
// window's wave output, in this thread's event loop (a QCoreApplication
// must exist), until the last sample has been played or a stop signal
// comes; a stop closes the stream at once.
ExitStatus playOnSoundCard(const TonePattern& pattern, StopSignals& stop);

} // namespace tonkel
