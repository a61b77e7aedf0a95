/*
 * Fills the view with the design's texts, hands the doubles to the controller and acts out a Start
 * on the PC speaker.
 */
#include "support/shell_fixture.h"

namespace tonkel::test {

RecordingView::RecordingView()
{
    // Every control needs an entry, because text() reads with at(), which throws on a missing key.
    for (int c = 0; c < MainControlCount; ++c) {
        const auto control = static_cast<MainControl>(c);
        texts[control] = std::string(mainWindowControl(control).text);
    }
}

ShellFixture::ShellFixture(SpeakerAccess speakerAccess)
    : controller({app, clock, device, beeper, ports, speakerAccess}, view)
{
}

void startOnSpeaker(ShellFixture& fixture, const SpeakerEntries& entries)
{
    using enum MainControl;
    fixture.enter(ToneAEntry, entries.a);
    fixture.enter(ToneBEntry, entries.b);
    fixture.enter(ToneCEntry, entries.c);
    fixture.enter(PassesEntry, entries.duration);
    fixture.enter(PatternEntry, entries.pattern);
    fixture.choose(MenuCommand::ChoosePcSpeaker);
    fixture.pressStart();
}

} // namespace tonkel::test
