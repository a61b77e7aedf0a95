/*
 * Checks sineSample at a rate of 11025 in two ways: single samples against a table of expected
 * values, and long runs folded into one 64-bit digest for each band of tones. The table covers
 * indices where rounding is most delicate, and a failure there names the tone and the index. The
 * digests cover every whole-number tone from 150 to 5490 Hz, but a failure tells only the band. A
 * digest depends on the order of its samples, so the loops that feed it and the expected digests
 * must change together.
 */
#include "soundcard/sine_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The samples are the same on every platform the program is built for: the
// values below were computed with glibc's sinl on Linux, the program's first
// platform, and every other build must give them bit for bit.

namespace tonkel::test {
namespace {

// One expected value: the tone in Hz, the sample's position in the stream and the 16-bit result.
// The index is wider than the 32 bits sineSample is given, so each entry must stay within the
// int32 range to survive the cast in the test.
struct GoldenSample {
    std::int32_t frequency;
    std::int64_t index;
    std::int16_t sample;
};

// Samples whose exact value lies within 1.5e-7 of a rounding boundary, far
// into a stream (near 2^31 samples either side of the wrap, and ten hours
// in), where a sine whose argument reduction drifts rounds the other way.
// An x87 fsin gives other values for five of them.
constexpr GoldenSample NearBoundary[] = {
    {199, 2147461902, 5391}, {317, 2147475825, -8162}, {654, 2147467011, 6580},
    {959, 2147456539, -134}, {1414, 2147461866, 6603}, {1606, 2147462366, -2532},
    {1786, 2147460916, 27}, {1922, 2147469321, 7770}, {2072, 2147458977, 7408},
    {2138, 2147474977, -7453}, {2223, 2147459545, -6978}, {2406, 2147481886, -7949},
    {2476, 2147459533, -6513}, {2664, 2147476781, -7495}, {2669, 2147469563, -6405},
    {2843, 2147460354, 6957}, {3287, 2147454248, -8036}, {3347, 2147455187, -7556},
    {3591, 2147481077, 8146}, {3711, 2147477143, 2095}, {3884, 2147481692, -4460},
    {4089, 2147464118, -6753}, {4220, 2147457205, -3800}, {4537, 2147480320, -3470},
    {4632, 2147470062, -8185}, {4932, 2147464976, -7864}, {5063, 2147456231, 4162},
    {5088, 2147468760, 7395}, {5118, 2147470019, 8183}, {5283, 2147483300, 8007},
    {199, -2147461902, -5391}, {317, -2147475825, 8162}, {654, -2147467011, -6580},
    {959, -2147456539, 134}, {1414, -2147461866, -6603}, {1606, -2147462366, 2532},
    {1786, -2147460916, -27}, {1922, -2147469321, -7770}, {2072, -2147458977, -7408},
    {2138, -2147474977, 7453}, {2223, -2147459545, 6978}, {2406, -2147481886, 7949},
    {2476, -2147459533, 6513}, {2664, -2147476781, 7495}, {2669, -2147469563, 6405},
    {2843, -2147460354, -6957}, {3287, -2147454248, 8036}, {3347, -2147455187, 7556},
    {3591, -2147481077, -8146}, {3711, -2147477143, -2095}, {3884, -2147481692, 4460},
    {4089, -2147464118, 6753}, {4220, -2147457205, 3800}, {4537, -2147480320, 3470},
    {4632, -2147470062, 8185}, {4932, -2147464976, 7864}, {5063, -2147456231, -4162},
    {5088, -2147468760, -7395}, {5118, -2147470019, -8183}, {5283, -2147483300, -8007},
    {199, 400024022, 6444}, {247, 400015899, -5875}, {275, 400046132, -995},
    {280, 400048507, -40}, {305, 400001600, -2695}, {386, 400018581, -6200},
    {388, 400026720, -1808}, {499, 400024120, -7974}, {710, 400043017, -7485},
    {936, 400032908, -7634}, {969, 400018729, 88}, {993, 400037585, -6845},
    {1026, 400035017, 3759}, {1030, 400017667, 1598}, {1116, 400027807, 1782},
    {1180, 400013749, -8136}, {1222, 400015496, 929}, {1352, 400050828, -7530},
    {1403, 400034619, -7509}, {1433, 400052880, -748}, {1435, 400054821, -672},
    {1510, 400006314, -93}, {1531, 400007619, 6198}, {1622, 400052172, 4683},
    {1808, 400047144, -6834}, {1840, 400023866, 7758}, {1841, 400024161, -5772},
    {1862, 400005304, 8050}, {1934, 400004351, 3257}, {2064, 400047724, -3297},
    {2079, 400024863, 7032}, {2085, 400017105, 3575}, {2217, 400027158, 6181},
    {2378, 400040123, 7737}, {2385, 400028360, 7200}, {2526, 400042238, 1454},
    {2734, 400058004, -4508}, {2739, 400014018, 7981}, {2751, 400035609, -7937},
    {2771, 400042918, 5478}, {2786, 400026043, -8052}, {2834, 400032606, 8158},
    {2940, 400043680, -2985}, {3176, 400004252, 154}, {3368, 400022280, 5588},
    {3607, 400024843, 5591}, {3615, 400028535, 7132}, {3646, 400055227, 5662},
    {3812, 400028769, 7876}, {4061, 400012326, 8183}, {4161, 400022312, -8188},
    {4216, 400041960, -7595}, {4223, 400009092, -7157}, {4264, 400015638, 8043},
    {4296, 400004555, -7305}, {4354, 400001683, 7598}, {4402, 400013988, -7949},
    {4540, 400007050, 7999}, {4543, 400038749, -6250}, {4599, 400006631, -468},
    {4737, 400029261, -7360}, {4803, 400042823, -5776}, {4872, 400043530, -2801},
    {4876, 400028805, -2928}, {4880, 400026728, 8174}, {4991, 400038619, -5850},
    {5026, 400009281, 8054}, {5059, 400007702, 4378}, {5091, 400018547, 5044},
    {5133, 400049180, 7123}, {5170, 400025968, -901}, {5204, 400009548, -4061},
    {5314, 400043368, 8190}, {5451, 400050352, -1977},
};

TEST(SineGolden, SamplesNearARoundingBoundaryFarIntoTheStream)
{
    // Entries near the wrap come in pairs, since a sine is odd: 199 Hz gives 5391 at index
    // 2147461902 and -5391 at the negated index.
    for (const GoldenSample& golden : NearBoundary) {
        SCOPED_TRACE(::testing::Message() << golden.frequency << " Hz, sample " << golden.index);
        // The arguments run index, rate, frequency, while a table entry starts with the frequency.
        // The comparison is exact, with no tolerance, because one step of difference is just what
        // these entries are there to catch.
        EXPECT_EQ(sineSample(static_cast<std::int32_t>(golden.index), 11025, golden.frequency), golden.sample);
    }
}

// FNV-1a over the samples' bytes, low byte first.
class Digest {
public:
    // Splits the sample by shifts instead of reading its memory, so the digest does not depend on
    // the machine's byte order.
    void add(std::int16_t sample)
    {
        // Made unsigned first, so that a negative sample has a plain two's complement pattern: -2
        // becomes 0xFFFE and is fed as 0xFE, then 0xFF.
        const auto bits = static_cast<std::uint16_t>(sample);
        byte(static_cast<std::uint8_t>(bits & 0xFF));
        byte(static_cast<std::uint8_t>(bits >> 8));
    }
    std::uint64_t value() const { return value_; }

private:
    // The exclusive or comes before the multiplication; that order is what makes it FNV-1a and not
    // FNV-1, and swapping the two lines would change every digest.
    void byte(std::uint8_t b)
    {
        value_ ^= b;
        // The product is meant to overflow: unsigned arithmetic keeps it modulo 2^64.
        value_ *= 1099511628211ULL;
    }
    // The 64-bit FNV offset basis, which is also the value of a digest that was fed nothing.
    std::uint64_t value_ = 14695981039346656037ULL;
};

// For each band of 100 Hz (150-249, 250-349, ... 5450-5490), every tone's
// first 1103 samples, the 2048 around the index's wrap from 2^31 - 1 to
// -2^31, and 512 a quarter of the way to it.
constexpr int BandWidth = 100;
// 5340 / 100 is 53 in whole numbers, and the one added counts the last, shorter band: 54 in all.
constexpr int BandCount = (5490 - 150) / BandWidth + 1;
// Indexed by band number, so entry 0 belongs to the tones from 150 Hz. An initializer with too few
// values would still compile and leave zeros at the end.
constexpr std::array<std::uint64_t, BandCount> BandDigests{
    0x478711dec1ddd975ULL,
    0x22b14d1b08cb4388ULL,
    0x1992e21b6b03f092ULL,
    0x20723fa66a79d03fULL,
    0x9b88646018d6600bULL,
    0xdcb5d590352a0cfdULL,
    0x7167d3d19c04c323ULL,
    0x927ef7e48f3ae441ULL,
    0xf1287f365b2d2ba7ULL,
    0x05256ab800f4949dULL,
    0xa5aa583a6a0a9621ULL,
    0x31c91d6d206eb231ULL,
    0x52b7ba8ffb86a5abULL,
    0xa6841a08a9fc7ecdULL,
    0x10388bf1ec13324dULL,
    0x4775687733c06af3ULL,
    0x976dd1b32a03cf8cULL,
    0xd5a7661d34356a75ULL,
    0xf46ab724ff22962aULL,
    0x218155f823a685ffULL,
    0x80dc7b544b8bf023ULL,
    0x8a1ccb6667692ac6ULL,
    0xe5a9192a79a42920ULL,
    0x3f62392636d1b59bULL,
    0x201fdf108dc70b89ULL,
    0xba04b5d475d6be03ULL,
    0xc21530d8ca5a7049ULL,
    0x8c801718ac16932cULL,
    0x643c8617ca28433eULL,
    0xf59485fd0a7a6f7aULL,
    0x240d47f9fc3a6e32ULL,
    0x4054d3a8bc1ef0eeULL,
    0xdb6efa1eef65872dULL,
    0xcda8b18986431881ULL,
    0x56cb5482d0c4d83dULL,
    0xa5811476b7eec87fULL,
    0x6be8450b6b987569ULL,
    0xeef80fc36351aac1ULL,
    0xe8ad7f79ea7fa62aULL,
    0xccfdf9fca2b049d2ULL,
    0x576f98d387c48d3dULL,
    0x24b2de043dd5f02fULL,
    0x42e87a45261abd16ULL,
    0x55a6084ae7194168ULL,
    0xe0a84d975553b811ULL,
    0x0da3801a631a78a5ULL,
    0xa655d8ff59055856ULL,
    0x2e918a60c1547343ULL,
    0x45e00460318c5122ULL,
    0x73acaa2622784c4aULL,
    0xfd9bb0b9a9fe50b9ULL,
    0xe9f201c144c43a55ULL,
    0xa58a6c37d8ea146bULL,
    0x772430e3c7c8b88dULL
};

// Runs one digest through the whole band, tone after tone, with 1103 + 2048 + 512 = 3663 samples
// for each tone. The band must lie between 0 and BandCount - 1.
std::uint64_t bandDigest(int band)
{
    Digest digest;
    const int lowest = 150 + band * BandWidth;
    // Cuts the last band short: band 53 starts at 5450 and would reach 5549, but ends at 5490, so
    // it holds 41 tones instead of 100.
    const int highest = std::min(lowest + BandWidth - 1, 5490);
    for (int f = lowest; f <= highest; ++f) {
        for (std::int32_t n = 0; n < 1103; ++n)
            digest.add(sineSample(n, 11025, f));
        // Counted in unsigned numbers because stepping a signed index past 2^31 - 1 would be
        // undefined. The cast turns 0x7FFFFFFF into the largest index and the following 0x80000000
        // into -2^31, with 1024 samples on either side of that step.
        for (std::uint32_t k = 0x7FFFFC00u; k != 0x80000400u; ++k)
            digest.add(sineSample(static_cast<std::int32_t>(k), 11025, f));
        // 0x20000000 is 2^29, a quarter of 2^31.
        for (std::int32_t n = 0x20000000; n < 0x20000000 + 512; ++n)
            digest.add(sineSample(n, 11025, f));
    }
    return digest.value();
}

TEST(SineGolden, EveryToneAtTheStartAroundTheWrapAndFarIn)
{
    // TONKEL_PRINT_SINE_DIGESTS=1 prints the table as this build computes it.
    const bool print = std::getenv("TONKEL_PRINT_SINE_DIGESTS") != nullptr;
    // A mismatch does not stop the loop, so one run reports each band that differs and, when
    // printing, still gives the complete table.
    for (int band = 0; band < BandCount; ++band) {
        SCOPED_TRACE(::testing::Message() << "tones from " << 150 + band * BandWidth << " Hz");
        const std::uint64_t digest = bandDigest(band);
        // Printed before the comparison and in the table's own layout; the width of 16 keeps
        // leading zeros, as in 0x05256ab800f4949d. Printing does not switch the check off.
        if (print)
            std::printf("    0x%016llxULL,\n", static_cast<unsigned long long>(digest));
        EXPECT_EQ(digest, BandDigests[static_cast<std::size_t>(band)]);
    }
}

} // namespace
} // namespace tonkel::test
