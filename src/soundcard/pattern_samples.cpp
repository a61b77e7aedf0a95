#include "soundcard/pattern_samples.h"

#include "soundcard/sine_synth.h"

#include <algorithm>

namespace tonkel {

PatternSamples::PatternSamples(const SlotArray<std::int32_t>& slotFrequency, std::int32_t passes)
    : slotFrequency_(slotFrequency),
      total_(static_cast<std::int64_t>(std::max(passes, 0)) * FrameRate)
{
}

std::size_t PatternSamples::next(std::int16_t* out, std::size_t count)
{
    const auto wanted = static_cast<std::int64_t>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(remaining())));
    std::int64_t done = 0;
    while (done < wanted) {
        const std::int64_t n = position_ + done;
        // The slot that holds sample n, the last k with k * 11025 / 8 <= n.
        const std::int64_t k = (n * SlotsPerPass + SlotsPerPass - 1) / FrameRate;
        const std::int64_t end = std::min(slotStart(k + 1), position_ + wanted);
        const std::int32_t frequency = slotFrequency_[static_cast<int>(k % SlotsPerPass) + 1];
        for (std::int64_t i = n; i < end; ++i) {
            // A day at 11025 Hz is about 9.5e8 samples: the index fits 32 bits.
            out[done++] = frequency == 0 ? std::int16_t{0}
                                         : sineSample(static_cast<std::int32_t>(i), FrameRate, frequency);
        }
    }
    position_ += wanted;
    return static_cast<std::size_t>(wanted);
}

} // namespace tonkel
