#pragma once

#include "support/tone_track.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tonkel::test {

// A sequence of tones as two or more recorders on one sink heard it. A
// recorder that misses a cycle of the server loses a stretch on its own way,
// and the other recorders hear it whole: the sink played it whole. A tone
// disturbed in every recording the sink itself played so, whether the
// server's graph or the player lost it.
struct SinkTones {
    std::vector<std::vector<std::int16_t>> recordings;
    std::vector<ToneTrack> tracks; // one per recording

    // The recording that tells most about tone k: the first that heard it
    // and its neighbours whole, else the first that heard it whole, else the
    // first.
    std::size_t witness(std::size_t k) const;
    // Tone k is disturbed in every recording.
    bool disturbedInSink(std::size_t k) const;
    std::vector<std::size_t> tonesDisturbedInSink() const;
    std::size_t disturbedInSinkCount() const;
    // Tones that some recorder, but not every one, heard disturbed.
    std::size_t lostByRecorders() const;
    // Every recording heard each tone disturbed in all of them the same
    // way: what the sink played. Recorders that differ there heard the
    // server's losses on their own way, whatever the sink played.
    bool recordersAgree() const;
    // What each recorder heard of the tones disturbed in every recording.
    std::string describeSinkLosses() const;

private:
    std::size_t toneCount() const { return tracks.empty() ? 0 : tracks.front().tones.size(); }
};

// Tracks `steps` through each of `recordings`.
SinkTones trackSinkTones(std::vector<std::vector<std::int16_t>> recordings,
                         const std::vector<ToneStep>& steps, const ToneTrackSettings& settings);

} // namespace tonkel::test
