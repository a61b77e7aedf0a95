#pragma once

#include <QString>

#include <array>

namespace tonkel::test {

// What the Start command may say, written out here independently of the
// program, in the order the checks are made; the tone messages share the
// last place.
inline const QString RefusalOfC = QStringLiteral(
    "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne "
    "unterstützen!");
inline const std::array<QString, 8> SlotMessages = {
    QStringLiteral("Der erste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der zweite eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der dritte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der vierte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der fünfte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der sechste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der siebte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der achte eingegebene Ton im Muster ist ungültig!"),
};
inline const std::array<QString, 3> ToneMessages = {
    QStringLiteral("Die Tonfrequenz A ist ungültig!"),
    QStringLiteral("Die Tonfrequenz B ist ungültig!"),
    QStringLiteral("Die Tonfrequenz C ist ungültig!"),
};

} // namespace tonkel::test
