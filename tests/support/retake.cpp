/*
 * Repeats a take for as long as its verdict puts the blame on the server. recordTakes() runs the
 * loop and counts the cycles dropped during each take; takeAgain() weighs them with the verdict
 * and the number of takes made.
 */
#include "support/retake.h"

#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tonkel::test {

bool takeAgain(int take, const TakeVerdict& verdict, int droppedCycles)
{
    const bool playerWroteIt = verdict.streamBroke && verdict.playerWroteItWhole;
    // Takes count from 1: with a limit of 4, takes 1 to 3 may be repeated and take 4 stands. The
    // player's own fault overrides every reason below.
    if (take >= (playerWroteIt ? MostTakesWhereThePlayerWroteItWhole : MostTakes) || verdict.playersOwnFault)
        return false;
    // Every reason that holds is named, so that a NOTE tells the whole story.
    std::string why;
    const auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    if (!verdict.recordersAgree)
        add("the server lost frames on the way to a recorder");
    if (verdict.streamBroke && droppedCycles > 0)
        add("the server played on without " + std::to_string(droppedCycles) + " quanta of the stream");
    if (playerWroteIt)
        add("the player wrote every frame in time, and the server lost some");
    if (verdict.serverCountedUnplayedFrames)
        add("the server counted frames played at the pause that its sink never carried");
    if (why.empty())
        return false;
    std::cout << "NOTE: take " << take << " taken again: " << why << " (" << verdict.heard << ")" << std::endl;
    return true;
}

void recordTakes(const SoundServer& server, const std::function<void(TakeVerdict&)>& playTake,
                 const std::function<void()>& beforeRetake)
{
    for (int take = 1;; ++take) {
        // The server's count runs on across takes, so only the difference belongs to this one.
        const int droppedBefore = server.streamCyclesDropped();
        TakeVerdict verdict;
        playTake(verdict);
        // A fatal failure merely returns from the callback, so the loop has to ask for it.
        if (::testing::Test::HasFatalFailure() ||
            !takeAgain(take, verdict, server.streamCyclesDropped() - droppedBefore))
            return;
        beforeRetake();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace tonkel::test
