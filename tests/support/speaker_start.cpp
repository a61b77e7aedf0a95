/*
 * Sets up a speaker run through the window's own entries and menu item, pressing Start last so
 * that it finds everything in place.
 */
#include "support/speaker_start.h"

namespace tonkel::test {

void startOnSpeaker(WindowFixture& fixture, const SpeakerEntries& entries)
{
    MainWindow& form = *fixture.form;
    form.toneAEntry->setText(entries.a);
    form.toneBEntry->setText(entries.b);
    form.toneCEntry->setText(entries.c);
    form.passesEntry->setText(entries.duration);
    form.patternEntry->setText(entries.pattern);
    form.pcSpeakerItem.click();
    fixture.pressStart();
}

} // namespace tonkel::test
