#include "soundcard/sine_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonkel {

// The samples are defined by x87 extended arithmetic (64-bit significand);
// another long double would give other roundings.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");

namespace {

// The decimal 3.14159, not pi, rounded once to extended precision.
constexpr long double Factor = 3.14159L;
// Held in single precision; both are exact there.
constexpr float Two = 2.0f;
constexpr float Amplitude = 8192.0f;

} // namespace

std::int16_t sineSample(std::int32_t n, std::int32_t frameRate, std::int32_t frequency)
{
    long double x = static_cast<long double>(n) / static_cast<long double>(frameRate);
    x = x * Factor;
    x = x * static_cast<long double>(Two);
    x = x * static_cast<long double>(frequency);
    x = std::sin(x);
    x = x * static_cast<long double>(Amplitude);
    // lrintl rounds in the default mode, to nearest with halves to even; its
    // result lies within +-8192 whenever the sine is defined.
    return static_cast<std::int16_t>(std::lrint(x));
}

void writeSine(std::int16_t* out, std::int32_t count, std::int32_t first, std::int32_t frameRate,
               std::int32_t frequency)
{
    if (frequency == 0) {
        // Every sample of silence is 0; the stream carries it between runs.
        std::fill_n(out, std::max(count, 0), std::int16_t{0});
        return;
    }
    const auto start = static_cast<std::uint32_t>(first);
    for (std::int32_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::int32_t>(start + static_cast<std::uint32_t>(i));
        out[i] = sineSample(n, frameRate, frequency);
    }
}

} // namespace tonkel
