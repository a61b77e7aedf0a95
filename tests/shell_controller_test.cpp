// The main window's behaviour without any toolkit: a view that records what
// the controller asks of it, as the Qt and the Win32 windows would show it.

#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;
using enum MainControl;

// gtest builds a fresh fixture for each test. A test sets texts in the view, sends menu choices or
// a start press, then reads back what reached the view, the dialogs and the players.
class ShellController : public ::testing::Test, protected ShellFixture {
protected:
    // References, not copies: the base is constructed before these members, so both objects exist
    // when the references bind.
    Application& application = app;
    VirtualWaveOutput& wave = device;

    // The changes a family switch should record, the same order for hiding and showing. Callers
    // compare whole vectors, so a missing, extra or reordered change fails.
    std::vector<RecordingView::Change> shownAs(bool shown)
    {
        std::vector<RecordingView::Change> expected;
        for (MainControl c : {ToneCEntry, ToneCLabel, ToneCRangeLabel, PassesUnitLabel, PassesLabel, PassesEntry})
            expected.push_back({c, shown});
        return expected;
    }
};

TEST_F(ShellController, TheFamilySwitchHidesAndShowsInOrderAndSetsTheFamilysTexts)
{
    // These texts differ from what the switch writes, so an overwrite shows: passes must go from 9
    // to 5, while 1500 must survive both switches.
    view.texts[PatternEntry] = "ABAB____";
    view.texts[PassesEntry] = "9";
    view.texts[ToneCEntry] = "1500";

    controller.menuChosen(MenuCommand::ChooseTwoToneFamily);
    EXPECT_EQ(view.changes, shownAs(false));
    EXPECT_EQ(view.texts[PatternEntry], "AABBAABB");
    EXPECT_EQ(view.texts[PassesEntry], "5");
    EXPECT_TRUE(controller.menu().isChecked(MenuCommand::ChooseTwoToneFamily));
    EXPECT_FALSE(controller.menu().isChecked(MenuCommand::ChooseThreeToneFamily));

    // The view keeps adding to its list; without clearing, the first switch's changes would still
    // be there.
    view.changes.clear();
    view.texts[PatternEntry] = "BBAA____";
    controller.menuChosen(MenuCommand::ChooseTwoToneFamily);
    EXPECT_TRUE(view.changes.empty()) << "choosing the checked family changes nothing";
    EXPECT_EQ(view.texts[PatternEntry], "BBAA____");

    // Neither the 5 of the two-tone switch nor the 9 from the start, so a 7 afterwards can only be
    // this text left alone.
    view.texts[PassesEntry] = "7";
    controller.menuChosen(MenuCommand::ChooseThreeToneFamily);
    EXPECT_EQ(view.changes, shownAs(true));
    EXPECT_EQ(view.texts[PatternEntry], "ABCABC__");
    EXPECT_EQ(view.texts[PassesEntry], "7") << "the three-tone family keeps the duration it finds";
    EXPECT_EQ(view.texts[ToneCEntry], "1500");
}

TEST_F(ShellController, StartReadsTheViewAndTheMenusChecks)
{
    // A leading $ marks hexadecimal: 3 * 256 + 2 * 16 = 800, the frequency expected below.
    view.texts[ToneAEntry] = "$320";
    view.texts[PatternEntry] = "A_C_____";
    view.texts[PassesEntry] = "2";
    controller.menuChosen(MenuCommand::ChoosePcSpeaker);
    controller.startPressed();
    EXPECT_TRUE(dialogs.shown.empty());
    // Slots count from 1: the pattern's first character, A, is slot 1 and its third, C, is slot 3.
    EXPECT_EQ(controller.pattern().slotFrequency[1], 800);
    EXPECT_EQ(controller.pattern().slotFrequency[3], 1200);
    EXPECT_EQ(controller.pattern().passes, 2);
    EXPECT_TRUE(controller.beepPlayer().startTimer().isEnabled());
    EXPECT_FALSE(controller.soundCardPlayer().slotTimer().isEnabled());

    controller.menuChosen(MenuCommand::ChooseTwoToneFamily);
    // Set after the switch, which writes a pattern of its own over this entry.
    view.texts[PatternEntry] = "ABC_____";
    controller.startPressed();
    // An assertion that stops the test, since the next line reads the first box.
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Hinweis");
}

TEST_F(ShellController, AnErrorEndsOnlyItsHandlerAndIsShown)
{
    view.texts[PassesEntry] = "fünf";
    controller.startPressed();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown[0].text, "'fünf' ist kein gültiger Integerwert.");
    // The controller must still serve the next command after the failed start.
    controller.menuChosen(MenuCommand::ShowInfo);
    EXPECT_EQ(view.infoShown, 1);
}

TEST_F(ShellController, TheStreamStartsFromTheHiddenQueueLimitAndQuitEndsTheProgram)
{
    // Goes in before the clock moves, because the limit is read when the stream starts; the digits
    // before the x count, giving 2.
    view.texts[QueueLimitEntry] = "2x";
    clock.advance(10ms);
    EXPECT_TRUE(wave.isActive());
    EXPECT_EQ(controller.soundCardPlayer().queueLimit(), 2);
    controller.menuChosen(MenuCommand::Quit);
    EXPECT_TRUE(application.isTerminated());
    EXPECT_TRUE(ports.accesses.empty()) << "the NT family has no ports to silence";
}

} // namespace
} // namespace tonkel::test
