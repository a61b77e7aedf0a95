#include "support/retake.h"

#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tonkel::test {

bool takeAgain(int take, const TakeVerdict& verdict, int droppedCycles)
{
    if (take >= MostTakes || verdict.playersOwnFault)
        return false;
    std::string why;
    if (!verdict.recordersAgree)
        why = "the server lost frames on the way to a recorder";
    else if (verdict.streamBroke && droppedCycles > 0)
        why = "the server played on without " + std::to_string(droppedCycles) + " quanta of the stream";
    else if (verdict.streamBroke && verdict.playerWroteItWhole)
        why = "the player wrote every frame in time, and the server lost some";
    else
        return false;
    std::cout << "NOTE: take " << take << " taken again: " << why << " (" << verdict.heard << ")" << std::endl;
    return true;
}

void recordTakes(const SoundServer& server, const std::function<void(TakeVerdict&)>& playTake,
                 const std::function<void()>& beforeRetake)
{
    for (int take = 1;; ++take) {
        const int droppedBefore = server.streamCyclesDropped();
        TakeVerdict verdict;
        playTake(verdict);
        if (::testing::Test::HasFatalFailure() ||
            !takeAgain(take, verdict, server.streamCyclesDropped() - droppedBefore))
            return;
        beforeRetake();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace tonkel::test
