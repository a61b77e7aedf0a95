#include "support/tone_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace tonkel::test {
namespace {

// Rounding of a long double sine may differ from the player's in the last bit.
constexpr int Tolerance = 1;
// Samples that must agree before a tone counts as found at a place.
constexpr std::size_t Anchor = 96;

bool same(std::int16_t a, std::int16_t b) { return std::abs(int{a} - int{b}) <= Tolerance; }

} // namespace

bool ToneTrack::allFound() const
{
    return std::all_of(tones.begin(), tones.end(), [](const TrackedTone& t) { return t.found; });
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
    // The first tone starts at phase zero: one zero sample, then the wave.
    std::size_t from = 0;
    while (from < recording.size() && recording[from] == 0)
        ++from;
    from = from > 0 ? from - 1 : 0;

    std::size_t offset = 0; // of the current tone in `expected`
    std::size_t previousEnd = from;
    for (const ToneStep& step : steps) {
        TrackedTone tone;
        tone.expected = static_cast<std::size_t>(step.durationMs) * settings.rate / 1000;
        const std::size_t anchor = std::min(Anchor, tone.expected);
        // A seam may put the tone later, never earlier.
        const std::size_t searchEnd =
            std::min(recording.size(), previousEnd + static_cast<std::size_t>(settings.rate));
        for (std::size_t at = previousEnd; at + anchor <= searchEnd; ++at) {
            std::size_t n = 0;
            while (n < anchor && same(recording[at + n], expected[offset + n]))
                ++n;
            if (n == anchor) {
                tone.found = true;
                tone.begin = at;
                break;
            }
        }
        if (tone.found) {
            while (tone.matched < tone.expected && tone.begin + tone.matched < recording.size() &&
                   same(recording[tone.begin + tone.matched], expected[offset + tone.matched]))
                ++tone.matched;
            tone.seamBefore = track.tones.empty() ? 0 : tone.begin - previousEnd;
            previousEnd = tone.begin + tone.expected;
        }
        track.tones.push_back(tone);
        offset += tone.expected;
    }
    track.end = std::min(previousEnd, recording.size());

    std::size_t run = 0;
    // The fade's last samples round to zero; a gap is a seam of its own.
    const std::size_t fadeBegin = track.end - std::min(track.end, settings.fadeFrames);
    for (std::size_t n = track.tones.empty() ? 0 : track.tones.front().begin; n < fadeBegin; ++n) {
        run = recording[n] == 0 ? run + 1 : 0;
        // A sine sampled at a whole-hertz phase step touches zero now and
        // then, but never twice in a row.
        if (run >= 2)
            track.longestZeroRun = std::max(track.longestZeroRun, run);
    }
    for (std::size_t n = track.end; n < recording.size(); ++n)
        track.loudAfterEnd += recording[n] != 0;
    return track;
}

} // namespace tonkel::test
