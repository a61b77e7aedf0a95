#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tonkel::test {

class SoundServer;

// The takes a recording test of the stream makes at most: a take is taken
// again only where the server spoiled it, and at most three times; five
// times where a tap in front of the server also shows that the player
// wrote every frame in time (PipeWire at a small quantum under a sanitizer
// on a busy two-core machine drops a quantum from a third of the takes or
// more, of any client's stream, aplay's too).
constexpr int MostTakes = 4;
constexpr int MostTakesWhereThePlayerWroteItWhole = 6;

// What the recordings of one take showed, as far as a retake depends on it.
struct TakeVerdict {
    bool recordersAgree = true;
    // The stream was not heard as played: a gap, a jump, a wrong sample.
    bool streamBroke = false;
    // What each recorder heard, for the NOTE line.
    std::string heard;
    // A tap in front of the server shows that the player wrote the stream
    // exactly and never ran dry.
    bool playerWroteItWhole = false;
    // A fault no server makes, such as frames heard twice: it is the
    // player's, and judged in the take that showed it.
    bool playersOwnFault = false;
    // Every recorder heard the stream whole but for the last frames the
    // device counted played at a pause, and then the sink's silence: a
    // server's position is an estimate, ahead of its mixer while that is
    // late, and the pause stopped the mixer where it really was.
    bool serverCountedUnplayedFrames = false;
};

// True where take `take` is to be taken again, with takes left: the
// recorders disagree (the server lost frames on the way to one of them),
// or the stream broke while the server said it played on without
// `droppedCycles` of the stream's quanta, or while the player wrote it
// whole, or the server counted frames played at a pause that its sink
// never carried. Says so on a NOTE line, with what the recorders heard.
bool takeAgain(int take, const TakeVerdict& verdict, int droppedCycles);

// Plays and records takes until one is not to be taken again (takeAgain):
// `playTake` plays and records one take and fills in its verdict, and
// `beforeRetake` readies the next take where one is due (fresh recorders,
// a fresh stream). A fatal failure in either ends the takes; call this
// inside ASSERT_NO_FATAL_FAILURE.
void recordTakes(const SoundServer& server, const std::function<void(TakeVerdict&)>& playTake,
                 const std::function<void()>& beforeRetake);

// Whether every recorder's result has the same `key` (a std::tie of what
// must be equal) as the first recorder's.
template <typename Heard, typename Key>
bool recordersAgree(const std::vector<Heard>& each, Key key)
{
    return std::all_of(each.begin(), each.end(), [&](const Heard& h) { return key(h) == key(each.front()); });
}

// "recorder 1: ...; recorder 2: ...", each described by `describe`.
template <typename Heard, typename Describe>
std::string describeRecorders(const std::vector<Heard>& each, Describe describe)
{
    std::string text;
    for (std::size_t k = 0; k < each.size(); ++k)
        text += (k ? "; recorder " : "recorder ") + std::to_string(k + 1) + ": " + describe(each[k]);
    return text;
}

} // namespace tonkel::test
