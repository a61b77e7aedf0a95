#pragma once

#include "pattern/tone_pattern.h"
#include "render/exit_status.h"

#include <QString>

namespace tonkel {

class StopSignals;

// Writes the pattern's ideal samples to a WAV file, or to standard output
// for "-". Anything that fails is told on standard error and leaves the
// target as it was.
ExitStatus exportWav(const QString& target, const TonePattern& pattern, StopSignals& stop);

} // namespace tonkel
