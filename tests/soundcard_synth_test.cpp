#include "soundcard/sine_synth.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::int16_t> heardSamples(const VirtualWaveOutput& audio)
{
    std::vector<std::int16_t> samples;
    for (const auto& frame : audio.heard())
        samples.push_back(frame.sample);
    return samples;
}

struct FirstSamples {
    std::int32_t freq;
    std::array<std::int16_t, 8> samples;
};

class FirstSamplesTest : public ::testing::TestWithParam<FirstSamples> {};

// The stream's first buffer, filled at launch with the frequency already
// set, through the fill handler and the device.
TEST_P(FirstSamplesTest, StreamBeginsWithTheseSamples)
{
    const FirstSamples& c = GetParam();
    ShellFixture f;
    f.pattern().soundingFrequency = c.freq;
    f.advanceMs(40);
    const auto samples = heardSamples(*f.audio);
    ASSERT_GE(samples.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(samples[i], c.samples[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    SoundCard, FirstSamplesTest,
    ::testing::Values(FirstSamples{1000, {0, 4420, 7443, 8113, 6219, 2359, -2247, -6142}},
                      FirstSamples{800, {0, 3607, 6477, 8024, 7931, 6219, 3236, -408}},
                      FirstSamples{5490, {0, 105, -210, 315, -420, 525, -630, 734}},
                      FirstSamples{0, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return "Hz" + std::to_string(info.param.freq); });

TEST(SoundCardSynth, OneSecondIn1000HzIsMinus43BecauseTheFactorIsNotPi)
{
    ShellFixture f;
    f.pattern().soundingFrequency = 1000;
    f.advanceMs(1200);
    const auto samples = heardSamples(*f.audio);
    ASSERT_GT(samples.size(), 11025u);
    EXPECT_EQ(samples[11025], -43);
    // The tone keeps to a quarter of full scale and reaches it.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_EQ(*low, -8192);
    EXPECT_EQ(*high, 8192);
}

TEST(SoundCardSynth, FrequencyZeroFillsWholeBuffersWithZeros)
{
    ShellFixture f;
    f.advanceMs(10);
    std::vector<std::int16_t> buffer(256, 0x5AB);
    std::int32_t count = 256;
    f.pattern().soundingFrequency = 0;
    EXPECT_TRUE(f.soundCardPlayer().fillBuffer({11025, 7, 3}, buffer.data(), count));
    EXPECT_EQ(count, 256);
    EXPECT_EQ(buffer, std::vector<std::int16_t>(256, 0));
}

// After 2^31 samples the index passes from 2147483647 to -2147483648 and
// the tone goes on: the buffer after the wrap mirrors the one before it.
TEST(SoundCardSynth, SampleIndexWrapsAt2To31WithoutFault)
{
    ShellFixture f;
    f.advanceMs(10);
    f.pattern().soundingFrequency = 1000;
    constexpr std::int32_t lastBeforeWrap = (1 << 23) - 1; // buffer 2^23 starts at 2^31

    // The stream tells each fill which buffer it is, so the far end of the
    // count is one call away.
    auto fill = [&](std::int32_t filledCount) {
        std::vector<std::int16_t> samples(256);
        std::int32_t count = 256;
        EXPECT_TRUE(f.soundCardPlayer().fillBuffer({11025, filledCount, 3}, samples.data(), count));
        return samples;
    };
    const auto before = fill(lastBeforeWrap);     // n = 2147483392 .. 2147483647
    const auto after = fill(lastBeforeWrap + 1);  // n = -2147483648 .. -2147483393

    // sin is odd and rounding to nearest is symmetric, so sample -m is the
    // negative of sample m: after[i] (n = -2^31 + i) mirrors n = 2^31 - i.
    for (std::size_t i = 1; i < 256; ++i)
        ASSERT_EQ(after[i], -before[256 - i]) << "sample " << i << " after the wrap";
    const auto expectedAt = [](long double n) {
        return static_cast<std::int16_t>(std::lrint(std::sin(n / 11025 * 3.14159L * 2 * 1000) * 8192));
    };
    EXPECT_EQ(before[255], expectedAt(2147483647.0L));
    EXPECT_EQ(after[0], expectedAt(-2147483648.0L));
    EXPECT_NE(after[0], 0) << "the phase jumps; it does not restart at 0";
}

} // namespace
} // namespace tonkel::test
