#pragma once

namespace tonkel {

// Where a Start plays the pattern.
enum class SoundOutput { SoundCard, PcSpeaker };

} // namespace tonkel
