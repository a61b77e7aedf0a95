#pragma once

namespace tonkel {

// The pager families the program knows. The two-tone pagers have no tone C.
enum class PagerFamily {
    ThreeTone, // RE429NT/NT+
    TwoTone,   // RE429/RE329
};

// Where a Start plays the pattern.
enum class SoundOutput { SoundCard, PcSpeaker };

} // namespace tonkel
