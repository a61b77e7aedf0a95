#pragma once

#include "platform/wave_output.h"

namespace tonkel {

// What the sound card's stream carries: 16-bit mono at 11025 Hz, in buffers
// of 256 samples. A buffer lasts 23.2 ms, so a slot of 125 ms is five or six
// buffers.
inline constexpr WaveFormat SoundCardFormat{11025, 256};

} // namespace tonkel
