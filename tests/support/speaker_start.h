#pragma once

#include "support/window_fixture.h"

#include <QString>

namespace tonkel::test {

// The entries of one Start on the PC speaker.
struct SpeakerEntries {
    QString pattern;
    QString a = QStringLiteral("800");
    QString b = QStringLiteral("1010");
    QString c = QStringLiteral("1200");
    QString duration = QStringLiteral("5");
};

// Fills the entries, chooses "PC-Lautsprecher" from the menu and presses
// "Start", as a user would.
void startOnSpeaker(WindowFixture& fixture, const SpeakerEntries& entries);

} // namespace tonkel::test
