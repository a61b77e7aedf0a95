#include "soundcard/sine_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonkel {

// The samples are defined by x87 extended arithmetic (64-bit significand);
// another long double would give other roundings. WebAssembly's is the
// wider IEEE quad, rounded to it at each step (extended() below).
#if defined(__wasm__)
static_assert(std::numeric_limits<long double>::digits == 113, "long double must be IEEE quad");
#else
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");
#endif

namespace {

// The decimal 3.14159, not pi, rounded once to extended precision.
constexpr long double Factor = 3.14159L;
// Held in single precision; both are exact there.
constexpr float Two = 2.0f;
constexpr float Amplitude = 8192.0f;

// The sine of an extended value as glibc's sinl gives it: reduced by pi
// exactly, then evaluated to within an ulp. mingw-w64's sinl is the x87
// fsin instruction, which reduces with a 66-bit pi: its error grows with the
// angle, about x * 2^-69, and a few hours into a stream a sample now and
// then rounds the other way (5063 Hz at sample 2147456231: 4163, not
// 4162). There the angle is reduced here, exactly, and fsin sees only
// what it computes well. Elsewhere the library's sine is used unchanged.
#if defined(__MINGW32__)
// Pi in three parts: the first two of 32 bits, so that k times each is
// exact for every k below 2^32, and the rest.
constexpr long double Pi1 = 0xC90FDAA2p-30L;
constexpr long double Pi2 = 0x2168C234p-62L;
constexpr long double Pi3 = 0xC4C6628B80DC1CD1p-126L;
constexpr long double InversePi = 0xA2F9836E4E441529p-65L;

long double sine(long double x)
{
    const long double k = std::rint(x * InversePi);
    if (!(std::fabs(k) < 0x1p32L))
        return std::sin(x);
    // Both subtractions are exact: x and k * Pi1 are multiples of 2^-31 and
    // close, and what is left and k * Pi2 are multiples of 2^-62 below 8.
    long double r = x - k * Pi1;
    r -= k * Pi2;
    r -= k * Pi3;
    const long double s = std::sin(r);
    return (static_cast<std::int64_t>(k) & 1) ? -s : s;
}
#else
long double sine(long double x)
{
    return std::sin(x);
}
#endif

// Each step rounded as the x87 rounds it: to a 64-bit significand, to
// nearest with ties to even. Only WebAssembly needs it, whose long double
// is the wider quad: far into a stream its angles would differ in the
// last bits that decide a sample near a rounding boundary.
#if defined(__wasm__)
long double extended(long double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    int exponent = 0;
    const long double significand = std::frexp(x, &exponent);
    return std::ldexp(std::rint(std::ldexp(significand, 64)), exponent - 64);
}
#else
constexpr long double extended(long double x) { return x; }
#endif

// The argument of the sine, step by step in extended precision.
long double angle(std::int32_t n, std::int32_t frameRate, std::int32_t frequency)
{
    long double x = extended(static_cast<long double>(n) / static_cast<long double>(frameRate));
    x = extended(x * extended(Factor));
    x = extended(x * static_cast<long double>(Two));
    x = extended(x * static_cast<long double>(frequency));
    return x;
}

std::int16_t exactSample(long double x)
{
    x = extended(sine(x));
    x = x * static_cast<long double>(Amplitude);
    // lrintl rounds in the default mode, to nearest with halves to even; its
    // result lies within +-8192 whenever the sine is defined.
    return static_cast<std::int16_t>(std::lrint(x));
}

#if !defined(__MINGW32__)
// The extended sine costs about ten times the double one, and the stream
// needs only its rounding. The extended angle is split into a double and
// the rest (exact: the rest is the low 11 bits of the significand, below
// 2^-30 for angles under 2^24), and sin(a + r) = sin a + r cos a to within
// r^2/2 < 2^-61. With glibc's double sine and cosine within an ulp, that
// lies within 1e-11 of the extended result once scaled; where it lies
// within 1e-6 of a rounding boundary, the extended sine decides.
// (mingw-w64's double sine reduces with a short pi; there the extended one
// is always used.)
constexpr double NearBoundary = 1e-6;

std::int16_t fastSample(long double x)
{
    const double head = static_cast<double>(x);
    // Beyond 2^24 the rest may exceed 2^-30 (never at the stream's rates).
    if (!(std::fabs(head) < 0x1p24))
        return exactSample(x);
    const double rest = static_cast<double>(x - static_cast<long double>(head));
    const double scaled = static_cast<double>(Amplitude) * (std::sin(head) + rest * std::cos(head));
    if (std::fabs(scaled - std::floor(scaled) - 0.5) < NearBoundary)
        return exactSample(x);
    return static_cast<std::int16_t>(std::lrint(scaled));
}
#else
std::int16_t fastSample(long double x)
{
    return exactSample(x);
}
#endif

} // namespace

std::int16_t sineSample(std::int32_t n, std::int32_t frameRate, std::int32_t frequency)
{
    return fastSample(angle(n, frameRate, frequency));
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
