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
// How far a jump of the recorded sound is looked for first, each way,
// inside the tone; then anywhere.
constexpr std::ptrdiff_t JumpSearch = 9600;
// Samples counted as wrong before a jump is looked for again.
constexpr std::size_t MismatchStride = 256;

bool same(std::int16_t a, std::int16_t b) { return std::abs(int{a} - int{b}) <= Tolerance; }

bool agree(const std::vector<std::int16_t>& recording, std::size_t at,
           const std::vector<std::int16_t>& expected, std::size_t from, std::size_t length = Resume)
{
    if (at >= recording.size() || from >= expected.size())
        return false;
    const std::size_t n = std::min({length, recording.size() - at, expected.size() - from});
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

bool holdsExactly(const std::vector<std::int16_t>& written, const std::vector<ToneStep>& steps,
                  const ToneTrackSettings& settings)
{
    const std::vector<std::int16_t> expected = expectedTones(steps, settings);
    return written.size() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), written.begin(), same) &&
           std::all_of(written.begin() + static_cast<std::ptrdiff_t>(expected.size()), written.end(),
                       [](std::int16_t s) { return s == 0; });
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
    auto toneOf = [&](std::size_t at) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) -
                                        starts.begin()) -
               1;
    };
    auto enter = [&] {
        tone = toneOf(n);
        if (n == starts[tone] && !track.tones[tone].found) {
            track.tones[tone].found = true;
            track.tones[tone].begin = i;
        }
    };
    // Where in `expected` the recording from `at` goes on, nearest to `n`
    // first; first inside the current tone, then anywhere.
    auto findJump = [&](std::size_t at, std::size_t& to) {
        const auto here = static_cast<std::ptrdiff_t>(n);
        const auto size = static_cast<std::ptrdiff_t>(expected.size());
        const auto toneBegin = static_cast<std::ptrdiff_t>(starts[tone]);
        const auto toneEnd =
            static_cast<std::ptrdiff_t>(tone + 1 < starts.size() ? starts[tone + 1] : expected.size());
        for (const bool inside : {true, false}) {
            const std::ptrdiff_t reach = inside ? JumpSearch : size;
            for (std::ptrdiff_t d = 0; d <= reach; ++d) {
                for (const std::ptrdiff_t j : {-d, d}) {
                    const std::ptrdiff_t t = here + j;
                    if (t < 0 || t >= size || (inside && (t <= toneBegin || t >= toneEnd)))
                        continue;
                    if (agree(recording, at, expected, static_cast<std::size_t>(t),
                              inside ? Resume : 2 * Resume)) {
                        to = static_cast<std::size_t>(t);
                        return true;
                    }
                }
            }
        }
        return false;
    };
    auto jump = [&](std::size_t at, std::size_t to) {
        // Every tone the jump leaves or lands in, or skips, is disturbed.
        const std::size_t from = tone;
        const std::size_t into = toneOf(to);
        for (std::size_t k = std::min(from, into); k <= std::max(from, into); ++k) {
            ++track.tones[k].jumps;
            if (!track.tones[k].found) {
                track.tones[k].found = true;
                track.tones[k].begin = at;
            }
        }
        i = at;
        n = to;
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
        std::size_t resume = i; // where the sound goes on after any silence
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
            resume = e;
        }
        if (atStart && tone > 0) {
            // The tone does not take over from the one before.
            track.tones[tone].brokenStart = true;
            ++track.tones[tone].mismatched;
            ++i;
            ++n;
            continue;
        }
        std::size_t to = 0;
        if (findJump(resume, to)) {
            track.tones[tone].lost += resume - i;
            jump(resume, to);
            continue;
        }
        // Nothing like the expected sound: count a stretch as wrong before
        // looking again.
        for (std::size_t k = 0; k < MismatchStride && n < expected.size() && i < recording.size();
             ++k, ++i, ++n) {
            enter();
            ++track.tones[tone].mismatched;
        }
    }
    track.end = i;
    // Where the recording ended early, the rest is missing.
    for (; n < expected.size(); ++n)
        ++track.tones[toneOf(n)].mismatched;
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
