#pragma once

#include <cstddef>
#include <cstdint>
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
};

struct ToneTrackSettings {
    int rate = 48000;
    double amplitude = 0.5; // of full scale
    std::size_t fadeFrames = 0;
};

struct TrackedTone {
    bool found = false;
    std::size_t begin = 0;   // first sample of the tone in the recording
    std::size_t matched = 0; // samples from `begin` on that are the expected ones
    std::size_t expected = 0;
    std::size_t seamBefore = 0; // samples between the previous tone's end and this one's begin
};

struct ToneTrack {
    std::vector<TrackedTone> tones;
    std::size_t end = 0;            // one past the last tone's expected end
    std::size_t longestZeroRun = 0; // inside the tones: a gap shows as a run of zeros
    std::size_t loudAfterEnd = 0;   // samples after the end that are not silent
    bool allFound() const;
};

// The expected samples of `steps` played back to back.
std::vector<std::int16_t> expectedTones(const std::vector<ToneStep>& steps,
                                        const ToneTrackSettings& settings);

// Finds each tone of `steps` in `recording`, in order. A tone is found where
// its first samples appear; a tone that began late leaves a seam.
ToneTrack trackTones(const std::vector<std::int16_t>& recording, const std::vector<ToneStep>& steps,
                     const ToneTrackSettings& settings);

} // namespace tonkel::test
