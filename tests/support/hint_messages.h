#pragma once

#include <array>
#include <string>

namespace tonkel::test {

// What the Start command may say, written out here independently of the
// program, in the order the checks are made; the tone messages share the
// last place.
inline const std::string RefusalOfC =
    "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne "
    "unterstützen!";
inline const std::array<std::string, 8> SlotMessages = {
    "Der erste eingegebene Ton im Muster ist ungültig!",
    "Der zweite eingegebene Ton im Muster ist ungültig!",
    "Der dritte eingegebene Ton im Muster ist ungültig!",
    "Der vierte eingegebene Ton im Muster ist ungültig!",
    "Der fünfte eingegebene Ton im Muster ist ungültig!",
    "Der sechste eingegebene Ton im Muster ist ungültig!",
    "Der siebte eingegebene Ton im Muster ist ungültig!",
    "Der achte eingegebene Ton im Muster ist ungültig!",
};
inline const std::array<std::string, 3> ToneMessages = {
    "Die Tonfrequenz A ist ungültig!",
    "Die Tonfrequenz B ist ungültig!",
    "Die Tonfrequenz C ist ungültig!",
};

} // namespace tonkel::test
