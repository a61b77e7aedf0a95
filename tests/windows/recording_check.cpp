// Checks a recording of the Windows program's sound card against the
// synthesiser: every buffer of 256 samples, from the first that sounds to
// the end of the run, must be the sine of one of the run's tones at its
// index in the stream, sample for sample, and the tones must follow the
// pattern: every slot of every pass, slot 8 of the last pass not heard.
// Prints how many buffers each slot lasted, as a measurement.
//
//   recording_check FILE.raw A B C PATTERN PASSES
//
// The pattern has no two equal neighbours, the pass boundary included, so
// each slot is a run of its own.
//
// FILE.raw: signed 16-bit little-endian mono at 11025 Hz. Built for the
// build machine, so the reference is its own sine (Linux's, which the
// golden-sample test ties every build to).
#include "soundcard/sine_synth.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 256;
constexpr int Rate = 11025;

// The first samples of a buffer: the rest may be broken by a gap.
bool bufferBegins(const std::vector<std::int16_t>& samples, std::size_t at, std::int64_t index, int frequency)
{
    for (int i = 0; i < 32; ++i) {
        const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(index + i));
        const std::int16_t expected = frequency == 0 ? 0 : tonkel::sineSample(n, Rate, frequency);
        if (samples[at + static_cast<std::size_t>(i)] != expected)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 7) {
        std::cerr << "usage: recording_check FILE.raw A B C PATTERN PASSES\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    const int tones[3] = {std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4])};
    const std::string pattern = argv[5];
    const int passes = std::stoi(argv[6]);

    // The tones heard, slot by slot, equal neighbours merged.
    std::vector<int> expected;
    for (int pass = 1; pass <= passes; ++pass)
        for (int slot = 0; slot < (pass == passes ? 7 : 8); ++slot) {
            const char c = pattern[static_cast<std::size_t>(slot)];
            const int f = c == '_' ? 0 : tones[c - 'A'];
            if (expected.empty() || expected.back() != f)
                expected.push_back(f);
        }

    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0)
        ++first;
    if (first == samples.size()) {
        std::cout << "nothing heard\n";
        return 1;
    }
    int gaps = 0;
    std::size_t gapSamples = 0;
    // Where the first sounding buffer begins, and its index in the stream:
    // its first samples may round to 0.
    std::size_t start = 0;
    std::int64_t index = -1;
    for (std::size_t back = 0; back < 4 && index < 0 && back <= first; ++back) {
        const std::size_t at = first - back;
        if (at + 32 > samples.size())
            break;
        for (std::int64_t k = 0; k <= static_cast<std::int64_t>(at / Frames) + 2000 && index < 0; ++k)
            if (bufferBegins(samples, at, k * Frames, expected.front())) {
                start = at;
                index = k * Frames;
            }
    }
    if (index < 0) {
        std::cout << "the first sounding buffer is no sine of " << expected.front() << " Hz\n";
        return 1;
    }

    // Buffer by buffer: which tone, or none of them. A gap, where the
    // stream ran dry (the program's fills came late, or a sound server's
    // buffer ran out below it), is silence after which the stream goes on
    // with its next sample: its samples stay right, so gaps are counted
    // apart. Anything else, a sample
    // that is wrong, lost or played twice, is a fault.
    const auto expectedAt = [](std::int64_t n, int f) {
        return f == 0 ? std::int16_t{0}
                      : tonkel::sineSample(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)), Rate, f);
    };
    // Skips a gap at `at` before stream sample `n` of tone `f`, `rest`
    // samples before its buffer ends: the silence, and what follows it
    // matching the stream from n on.
    const auto skipGap = [&](std::size_t& at, std::int64_t n, int f, std::int64_t rest) {
        if (f == 0 || samples[at] != 0)
            return false;
        std::size_t end = at;
        while (end < samples.size() && samples[end] == 0)
            ++end;
        // What follows, as far as this buffer goes; a gap at its very end
        // is told by the next buffer.
        for (std::int64_t k = 0; k < std::min<std::int64_t>(rest, 8); ++k)
            if (end + static_cast<std::size_t>(k) >= samples.size() ||
                samples[end + static_cast<std::size_t>(k)] != expectedAt(n + k, f))
                return false;
        ++gaps;
        gapSamples += end - at;
        std::cout << "gap of " << end - at << " samples at " << at << " (stream index " << n << ")\n";
        at = end;
        return true;
    };
    std::vector<int> lengths;
    int faults = 0;
    std::size_t at = start;
    std::size_t run = 0;
    while (run < expected.size() && at + Frames <= samples.size() && faults <= 10) {
        // Which of the two tones this buffer is: the one its first samples
        // (after a gap, if one begins here) match.
        int found = -1;
        for (std::size_t r = run; r < std::min(run + 2, expected.size()) && found < 0; ++r) {
            std::size_t place = at;
            skipGap(place, index, expected[r], Frames);
            bool same = place + 16 <= samples.size();
            for (std::size_t k = 0; k < 16 && same; ++k)
                same = samples[place + k] == expectedAt(index + static_cast<std::int64_t>(k), expected[r]);
            if (same) {
                found = expected[r];
                at = place;
                if (r != run) {
                    ++run;
                    lengths.push_back(0);
                }
            }
        }
        if (found < 0) {
            ++faults;
            std::cout << "buffer at " << at << " (stream index " << index << ") is none of the tones expected\n";
            break;
        }
        if (lengths.size() == run)
            lengths.push_back(0);
        ++lengths.back();
        bool pausedHere = false;
        for (std::int64_t i = 0; i < Frames && at < samples.size(); ++i) {
            // The pause at the end of the run stops the device at once, in
            // the middle of a buffer of the last slot heard: silence from
            // there to the end of the recording.
            if (run + 1 == expected.size() && samples[at] == 0 &&
                std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end(),
                            [](std::int16_t v) { return v == 0; })) {
                pausedHere = true;
                break;
            }
            if (samples[at] != expectedAt(index + i, found) && !skipGap(at, index + i, found, Frames - i)) {
                ++faults;
                std::cout << "sample " << at << " (stream index " << index + i << ", " << found << " Hz) is "
                          << samples[at] << ", not " << expectedAt(index + i, found) << '\n';
                break;
            }
            ++at;
        }
        if (faults > 0 || pausedHere)
            break;
        index += Frames;
        if (run + 1 == expected.size())
            break; // the last slot heard: cut short by the pause, as it should be
    }
    if (lengths.size() != expected.size()) {
        std::cout << "heard " << lengths.size() << " of " << expected.size() << " slots\n";
        ++faults;
    }
    // Each slot but the last (cut short) lasts 125 ms: 5 or 6 buffers where
    // the timer's messages come on time. How punctual they are is the
    // machine's doing (a tick 25 ms late under load makes a slot of 7), so
    // the lengths are printed as a measurement; the order and every sample
    // are what this check judges.
    std::map<int, int> histogram;
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        ++histogram[lengths[i]];
    std::cout << "slots of";
    for (const auto& [buffers, count] : histogram)
        std::cout << ' ' << buffers << " buffers: " << count << ';';
    std::cout << " gaps: " << gaps << " (" << gapSamples << " samples of silence); faults: " << faults << '\n';
    return faults == 0 ? 0 : 1;
}
