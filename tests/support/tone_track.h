#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace tonkel::test {

// Follows a sequence of sine tones through a recording of what a sound
// server played, as a speaker would sound them: each tone goes on from the
// phase the one before it ended at, and the last one fades to zero over its
// final `fadeFrames`. The expected samples are worked out here, apart from
// the player's own synthesiser.
struct ToneStep {
    std::uint32_t frequencyHz;
    std::uint32_t durationMs;
    friend bool operator==(const ToneStep&, const ToneStep&) = default;
    // How a failed check shows it.
    friend void PrintTo(const ToneStep& step, std::ostream* os)
    {
        *os << step.frequencyHz << " Hz for " << step.durationMs << " ms";
    }
};

struct ToneTrackSettings {
    int rate = 48000;
    double amplitude = 0.5; // of full scale
    std::size_t fadeFrames = 0;
};

// Silence in a recording comes in two kinds. Silence *inserted* pushes the
// rest of the sound later: between two tones it is a seam, the player ran
// dry. Samples *lost* are replaced by silence while the sound after them
// comes at its time. Lost samples, a jump of the sound inside a tone (a
// stretch heard again or skipped) and silence inserted inside a tone are
// what a sound server or its recorder does when it misses cycles under
// load, while the player has the whole tone queued: such a tone is
// *disturbed*, and its length says nothing about the player. A tone whose
// first samples do not follow the one before it, by the expected phase, is
// the player's fault wherever it happens.
struct TrackedTone {
    bool found = false;
    std::size_t begin = 0;       // its first sample in the recording
    std::size_t length = 0;      // samples from `begin` to the next tone's begin (or the end)
    std::size_t expected = 0;    // samples it should last
    std::size_t seamBefore = 0;  // silence inserted between the tone before it and this one
    bool brokenStart = false;    // it does not go on from the tone before it
    std::size_t mismatched = 0;  // samples that are not the expected ones
    std::size_t gapsInside = 0;  // silence inserted inside it
    std::size_t lost = 0;        // samples of it lost to silence
    std::size_t jumps = 0;       // places inside it where the sound jumps
    bool disturbed() const { return gapsInside > 0 || lost > 0 || jumps > 0; }
};

struct ToneTrack {
    std::vector<TrackedTone> tones;
    std::size_t end = 0;          // one past the last tone's last sample
    std::size_t loudAfterEnd = 0; // samples after the end that are not silent
    bool allFound() const;
    std::size_t disturbed() const; // tones

};

// The expected samples of `steps` played back to back.
std::vector<std::int16_t> expectedTones(const std::vector<ToneStep>& steps,
                                        const ToneTrackSettings& settings);

// `written` is the samples of `steps` back to back, from its first
// sample, and silence after them: what a player wrote, taken before any
// server had it.
bool holdsExactly(const std::vector<std::int16_t>& written, const std::vector<ToneStep>& steps,
                  const ToneTrackSettings& settings);

// Walks `recording` along the expected samples of `steps`, from the first
// sound on, telling inserted silence from lost samples.
ToneTrack trackTones(const std::vector<std::int16_t>& recording, const std::vector<ToneStep>& steps,
                     const ToneTrackSettings& settings);

} // namespace tonkel::test
