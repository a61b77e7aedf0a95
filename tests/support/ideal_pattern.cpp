/*
 * Builds the expected samples of a pattern, one second of 11025 samples for each pass through the
 * eight slots.
 */
#include "support/ideal_pattern.h"

#include "soundcard/sine_synth.h"

namespace tonkel::test {

std::vector<std::int16_t> idealPattern(const std::array<std::int32_t, 8>& slotTable, int passes)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(passes) * 11025);
    for (std::int64_t k = 0; k < 8 * passes; ++k) {
        const std::int32_t frequency = slotTable[static_cast<std::size_t>(k % 8)];
        // 11025 / 8 is not whole: slots 0 to 6 take 1378 samples, slot 7 takes 1379 (9646 up to
        // 11025).
        const std::int64_t begin = (k * 11025) / 8;
        const std::int64_t end = ((k + 1) * 11025) / 8;
        for (std::int64_t n = begin; n < end; ++n)
            samples[static_cast<std::size_t>(n)] =
                frequency == 0 ? 0 : sineSample(static_cast<std::int32_t>(n), 11025, frequency);
    }
    return samples;
}

} // namespace tonkel::test
