#pragma once

#include "pattern/tone_pattern.h"
#include "soundcard/sound_card_format.h"

#include <cstddef>
#include <cstdint>

namespace tonkel {

// The ideal samples of a pattern played for a number of passes: the sound
// card's 16-bit mono at FrameRate (11025 Hz), slot k of the whole output (k = 0, 1, 2, ...) from sample
// floor(k * 11025 / 8) up to the next slot's first, at the frequency of the
// pattern's slot (k mod 8) + 1 (0 is silence), each sample the stream's sine
// at its index counted from the output's first sample. Unlike the window's
// stream, no slot is rounded to whole buffers. The samples are made on
// demand, in pieces, so that a day-long output never lies in memory.
class PatternSamples {
public:
    static constexpr std::int32_t FrameRate = SoundCardFormat.frameRate;
    static constexpr std::int32_t SlotsPerPass = 8;

    PatternSamples(const SlotArray<std::int32_t>& slotFrequency, std::int32_t passes);

    // First sample of slot k; slot k ends where slot k + 1 begins.
    static std::int64_t slotStart(std::int64_t slot) { return slot * FrameRate / SlotsPerPass; }

    std::int64_t total() const { return total_; }
    std::int64_t position() const { return position_; }
    std::int64_t remaining() const { return total_ - position_; }
    // Passes whose last sample has been made.
    std::int32_t passesDone() const { return static_cast<std::int32_t>(position_ / FrameRate); }

    // Writes the next samples, at most `count`; returns how many (0 at the end).
    std::size_t next(std::int16_t* out, std::size_t count);

private:
    SlotArray<std::int32_t> slotFrequency_;
    std::int64_t total_;
    std::int64_t position_ = 0;
};

} // namespace tonkel
