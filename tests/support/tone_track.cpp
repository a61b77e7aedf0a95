#include "support/tone_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tonkel::test {
namespace {

// Rounding of a long double sine may differ from the player's in the last bit.
constexpr int Tolerance = 1;
// Samples that must agree after a silence or a jump to say how the sound
// goes on.
constexpr std::size_t Resume = 32;
// How far a jump of the recorded sound is looked for, each way.
constexpr std::ptrdiff_t JumpSearch = 9600;

bool same(std::int16_t a, std::int16_t b) { return std::abs(int{a} - int{b}) <= Tolerance; }

bool agree(const std::vector<std::int16_t>& recording, std::size_t at,
           const std::vector<std::int16_t>& expected, std::size_t from)
{
    const std::size_t n = std::min({Resume, recording.size() - at, expected.size() - from});
    if (n == 0)
        return false;
    for (std::size_t k = 0; k < n; ++k) {
        if (!same(recording[at + k], expected[from + k]))
            return false;
    }
    return true;
}

} // namespace

bool ToneTrack::allFound() const
{
    return std::all_of(tones.begin(), tones.end(), [](const TrackedTone& t) { return t.found; });
}

std::size_t ToneTrack::disturbed() const
{
    return static_cast<std::size_t>(
        std::count_if(tones.begin(), tones.end(), [](const TrackedTone& t) { return t.disturbed(); }));
}

std::vector<std::int16_t> expectedTones(const std::vector<ToneStep>& steps,
                                        const ToneTrackSettings& settings)
{
    std::vector<std::int16_t> out;
    long double phase = 0; // in cycles
    for (const ToneStep& step : steps) {
        const std::size_t frames = static_cast<std::size_t>(step.durationMs) * settings.rate / 1000;
        for (std::size_t n = 0; n < frames; ++n) {
            const long double value = std::sin(2 * std::numbers::pi_v<long double> * phase);
            out.push_back(static_cast<std::int16_t>(
                std::lround(value * settings.amplitude * 32767.0L)));
            phase += static_cast<long double>(step.frequencyHz) / settings.rate;
            phase -= std::floor(phase);
        }
    }
    const std::size_t fade = std::min(settings.fadeFrames, out.size());
    for (std::size_t k = 0; k < fade; ++k) {
        // k frames before the last one: a raised cosine down to zero.
        const double gain =
            0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(k) /
                                 static_cast<double>(settings.fadeFrames));
        std::int16_t& s = out[out.size() - 1 - k];
        s = static_cast<std::int16_t>(std::lround(s * gain));
    }
    return out;
}

ToneTrack trackTones(const std::vector<std::int16_t>& recording, const std::vector<ToneStep>& steps,
                     const ToneTrackSettings& settings)
{
    const std::vector<std::int16_t> expected = expectedTones(steps, settings);
    ToneTrack track;
    std::vector<std::size_t> starts; // of each tone in `expected`
    for (const ToneStep& step : steps) {
        TrackedTone tone;
        tone.expected = static_cast<std::size_t>(step.durationMs) * settings.rate / 1000;
        starts.push_back(starts.empty() ? 0 : starts.back() + track.tones.back().expected);
        track.tones.push_back(tone);
    }
    if (expected.empty())
        return track;

    // The first tone starts at phase zero: one zero sample, then the wave.
    std::size_t i = 0;
    while (i < recording.size() && recording[i] == 0)
        ++i;
    if (i == recording.size())
        return track;
    i = i > 0 ? i - 1 : 0;

    std::size_t n = 0;    // in `expected`
    std::size_t tone = 0; // the tone `n` lies in
    auto enter = [&] {
        while (tone + 1 < starts.size() && n >= starts[tone + 1])
            ++tone;
        if (n == starts[tone] && !track.tones[tone].found) {
            track.tones[tone].found = true;
            track.tones[tone].begin = i;
        }
    };
    while (n < expected.size() && i < recording.size()) {
        enter();
        const bool atStart = n == starts[tone];
        if (same(recording[i], expected[n]) &&
            (!atStart || agree(recording, i, expected, n))) {
            ++i;
            ++n;
            continue;
        }
        if (recording[i] == 0) {
            std::size_t e = i;
            while (e < recording.size() && recording[e] == 0)
                ++e;
            const std::size_t run = e - i;
            if (!atStart && n + run < expected.size() && agree(recording, e, expected, n + run)) {
                // The sound goes on at its time: samples lost, tone by tone.
                for (std::size_t k = 0; k < run; ++k, ++n, ++i) {
                    enter();
                    ++track.tones[tone].lost;
                }
                continue;
            }
            if (agree(recording, e, expected, n)) {
                // The sound goes on where it stopped: silence inserted.
                if (atStart && tone > 0)
                    track.tones[tone].seamBefore += run;
                else
                    track.tones[tone].gapsInside += run;
                if (atStart)
                    track.tones[tone].begin = e;
                i = e;
                continue;
            }
        }
        if (atStart && tone > 0) {
            // The tone does not take over from the one before.
            track.tones[tone].brokenStart = true;
        } else if (!atStart) {
            // Inside a tone: find where the recorded sound went on, nearest first.
            // It stays inside the tone: a jump across a tone's start would
            // hide how the tones join.
            const auto toneEnd = static_cast<std::ptrdiff_t>(
                tone + 1 < starts.size() ? starts[tone + 1] : expected.size());
            std::ptrdiff_t found = 0;
            for (std::ptrdiff_t d = 1; d <= JumpSearch && found == 0; ++d) {
                for (const std::ptrdiff_t j : {-d, d}) {
                    const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(n) + j;
                    if (to > static_cast<std::ptrdiff_t>(starts[tone]) && to < toneEnd &&
                        agree(recording, i, expected, static_cast<std::size_t>(to))) {
                        found = j;
                        break;
                    }
                }
            }
            if (found != 0) {
                ++track.tones[tone].jumps;
                n = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + found);
                continue;
            }
        }
        ++track.tones[tone].mismatched;
        ++i;
        ++n;
    }
    track.end = i;
    // Where the recording ended early, the rest is missing.
    for (; n < expected.size(); ++n) {
        while (tone + 1 < starts.size() && n >= starts[tone + 1])
            ++tone;
        ++track.tones[tone].mismatched;
    }
    for (std::size_t k = 0; k < track.tones.size(); ++k) {
        TrackedTone& t = track.tones[k];
        const std::size_t next = k + 1 < track.tones.size() && track.tones[k + 1].found
                                     ? track.tones[k + 1].begin
                                     : track.end;
        t.length = t.found && next >= t.begin ? next - t.begin : 0;
    }
    for (std::size_t k = track.end; k < recording.size(); ++k)
        track.loudAfterEnd += recording[k] != 0;
    return track;
}

} // namespace tonkel::test
