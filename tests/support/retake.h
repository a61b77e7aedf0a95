#pragma once

#include <iostream>
#include <string>

namespace tonkel::test {

// The takes a recording test of the stream makes at most: a take is taken
// again only where the server spoiled it, and at most three times.
constexpr int MostTakes = 4;

// True where take `take` is to be taken again, with takes left: the
// recorders disagree (the server lost frames on the way to one of them),
// or the stream broke while the server said it played on without
// `droppedCycles` of the stream's quanta, or while a tap in front of the
// server shows that the player wrote the stream exactly and never ran dry
// (`playerWroteItWhole`). Says so on a NOTE line, with what the recorders
// heard.
inline bool takeAgain(int take, bool recordersAgree, bool streamBroke, int droppedCycles,
                      const std::string& heard, bool playerWroteItWhole = false)
{
    if (take >= MostTakes)
        return false;
    std::string why;
    if (!recordersAgree)
        why = "the server lost frames on the way to a recorder";
    else if (streamBroke && droppedCycles > 0)
        why = "the server played on without " + std::to_string(droppedCycles) + " quanta of the stream";
    else if (streamBroke && playerWroteItWhole)
        why = "the player wrote every frame in time, and the server lost some";
    else
        return false;
    std::cout << "NOTE: take " << take << " taken again: " << why << " (" << heard << ")" << std::endl;
    return true;
}

} // namespace tonkel::test
