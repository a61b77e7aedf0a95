/*
 * Compares recordings of one sink tone by tone, to tell what the sink played from what a single
 * recorder lost. trackSinkTones() builds one track per recording, and tonesDisturbedInSink() picks
 * the tones disturbed in all of them, on which the agreement check and the description rest. Tones
 * are numbered from 0.
 */
#include "support/sink_tones.h"

namespace tonkel::test {
namespace {

bool wholeIn(const ToneTrack& track, std::size_t k)
{
    return k < track.tones.size() && track.tones[k].found && !track.tones[k].disturbed();
}

} // namespace

std::size_t SinkTones::witness(std::size_t k) const
{
    // A neighbour beyond either end of the sequence counts as whole: for tone 0 only tone 1 is
    // asked.
    for (std::size_t r = 0; r < tracks.size(); ++r) {
        const ToneTrack& t = tracks[r];
        const bool before = k == 0 || wholeIn(t, k - 1);
        const bool after = k + 1 >= t.tones.size() || wholeIn(t, k + 1);
        if (wholeIn(t, k) && before && after)
            return r;
    }
    for (std::size_t r = 0; r < tracks.size(); ++r) {
        if (wholeIn(tracks[r], k))
            return r;
    }
    // Also the answer without any tracks, so the result is an index only where there are some.
    return 0;
}

bool SinkTones::disturbedInSink(std::size_t k) const
{
    // Without this, the loop below would call every tone disturbed when there are no tracks.
    if (tracks.empty())
        return false;
    // A track too short to hold tone k makes the answer false; that is why recordersAgree() and
    // describeSinkLosses() can index tones[k] in every track.
    for (const ToneTrack& t : tracks) {
        if (k >= t.tones.size() || !t.tones[k].disturbed())
            return false;
    }
    return true;
}

std::vector<std::size_t> SinkTones::tonesDisturbedInSink() const
{
    std::vector<std::size_t> tones;
    for (std::size_t k = 0; k < toneCount(); ++k) {
        if (disturbedInSink(k))
            tones.push_back(k);
    }
    return tones;
}

std::size_t SinkTones::disturbedInSinkCount() const { return tonesDisturbedInSink().size(); }

std::size_t SinkTones::lostByRecorders() const
{
    std::size_t n = 0;
    for (std::size_t k = 0; k < toneCount(); ++k) {
        bool some = false;
        for (const ToneTrack& t : tracks)
            some = some || (k < t.tones.size() && t.tones[k].disturbed());
        // Adds 0 or 1. If one recorder heard tones 1 and 4 disturbed and the other only tone 4,
        // the count is 1: tone 4 is the sink's.
        n += some && !disturbedInSink(k);
    }
    return n;
}

SinkTones trackSinkTones(std::vector<std::vector<std::int16_t>> recordings,
                         const std::vector<ToneStep>& steps, const ToneTrackSettings& settings)
{
    SinkTones sink{std::move(recordings), {}};
    for (const auto& recording : sink.recordings)
        sink.tracks.push_back(trackTones(recording, steps, settings));
    return sink;
}

bool SinkTones::recordersAgree() const
{
    for (const std::size_t k : tonesDisturbedInSink()) {
        const TrackedTone& first = tracks.front().tones[k];
        for (const ToneTrack& t : tracks) {
            const TrackedTone& tone = t.tones[k];
            // Where the tone begins is not compared, as recorders started at different moments
            // place it at different samples.
            if (tone.gapsInside != first.gapsInside || tone.lost != first.lost || tone.jumps != first.jumps)
                return false;
        }
    }
    return true;
}

std::string SinkTones::describeSinkLosses() const
{
    std::string text;
    for (const std::size_t k : tonesDisturbedInSink()) {
        text += (text.empty() ? "tone " : "; tone ") + std::to_string(k) + ":";
        for (const ToneTrack& t : tracks) {
            const TrackedTone& tone = t.tones[k];
            text += " [at " + std::to_string(tone.begin) + ", " + std::to_string(tone.gapsInside) + " inserted, " +
                    std::to_string(tone.lost) + " lost, " + std::to_string(tone.jumps) + " jumps]";
        }
    }
    return text;
}

} // namespace tonkel::test
