#include "support/speaker_start.h"

namespace tonkel::test {

void startOnSpeaker(FormFixture& fixture, const SpeakerEntries& entries)
{
    TForm1& form = *fixture.form;
    form.Edit1->setText(entries.a);
    form.Edit2->setText(entries.b);
    form.Edit3->setText(entries.c);
    form.Edit4->setText(entries.duration);
    form.AAABBBCC->setText(entries.pattern);
    form.PCLautsprecher1.click();
    fixture.pressStart();
}

} // namespace tonkel::test
