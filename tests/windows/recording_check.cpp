// Checks a recording of the Windows program's sound card against the
// synthesiser: every buffer of 256 samples, from the first that sounds to
// the end of the run, must be the sine of one of the run's tones at its
// index in the stream, sample for sample, and the tones must follow the
// pattern: every slot of every pass, slot 8 of the last pass not heard.
// Prints how many buffers each slot lasted.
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

bool bufferIs(const std::vector<std::int16_t>& samples, std::size_t at, std::int64_t index, int frequency)
{
    for (int i = 0; i < Frames; ++i) {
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
    // Where the first sounding buffer begins, and its index in the stream:
    // its first samples may round to 0.
    std::size_t start = 0;
    std::int64_t index = -1;
    for (std::size_t back = 0; back < 4 && index < 0 && back <= first; ++back) {
        const std::size_t at = first - back;
        if (at + Frames > samples.size())
            break;
        for (std::int64_t k = 0; k <= static_cast<std::int64_t>(at / Frames) + 2000 && index < 0; ++k)
            if (bufferIs(samples, at, k * Frames, expected.front())) {
                start = at;
                index = k * Frames;
            }
    }
    if (index < 0) {
        std::cout << "the first sounding buffer is no sine of " << expected.front() << " Hz\n";
        return 1;
    }

    // Buffer by buffer: which tone, or none of them.
    std::vector<int> heard;
    std::vector<int> lengths;
    int faults = 0;
    std::size_t at = start;
    std::size_t run = 0;
    while (run < expected.size() && at + Frames <= samples.size()) {
        int found = -1;
        for (int f : {expected[run], run + 1 < expected.size() ? expected[run + 1] : -1})
            if (f >= 0 && bufferIs(samples, at, index, f)) {
                found = f;
                break;
            }
        if (found < 0) {
            ++faults;
            std::cout << "buffer at " << at << " (stream index " << index << ") is not the sine of "
                      << expected[run] << " Hz";
            // A gap or a loss moves the stream against the recording: find
            // where it goes on, and count the fault once.
            bool realigned = false;
            for (std::int64_t shift = 1; shift < 11025 && !realigned; ++shift)
                for (const std::int64_t move : {shift, -shift}) {
                    const std::int64_t place = static_cast<std::int64_t>(at) + move;
                    if (place < 0 || place + Frames > static_cast<std::int64_t>(samples.size()) ||
                        expected[run] == 0 || !bufferIs(samples, static_cast<std::size_t>(place), index, expected[run]))
                        continue;
                    std::cout << ": it comes " << move << " samples " << (move > 0 ? "later" : "earlier");
                    at = static_cast<std::size_t>(place);
                    realigned = true;
                    break;
                }
            std::cout << '\n';
            if (!realigned || faults > 10)
                break;
            continue;
        } else if (found != expected[run]) {
            ++run;
            lengths.push_back(1);
        } else if (lengths.size() == run) {
            lengths.push_back(1);
        } else {
            ++lengths.back();
        }
        at += Frames;
        index += Frames;
        if (run + 1 == expected.size() && lengths.size() == expected.size())
            break; // the last slot heard: cut short by the pause, as it should be
    }
    if (lengths.size() != expected.size()) {
        std::cout << "heard " << lengths.size() << " of " << expected.size() << " slots\n";
        ++faults;
    }
    // Each slot but the last (cut short) lasts 125 ms: 5 or 6 buffers.
    std::map<int, int> histogram;
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        ++histogram[lengths[i]];
    std::cout << "slots of";
    for (const auto& [buffers, count] : histogram)
        std::cout << ' ' << buffers << " buffers: " << count << ';';
    std::cout << " faults: " << faults << '\n';
    for (const auto& [buffers, count] : histogram)
        if (buffers != 5 && buffers != 6)
            ++faults;
    return faults == 0 ? 0 : 1;
}
