/*
 * Checks what pressing Start does with the texts of the main window's entries: what reaches the
 * tone pattern, which boxes appear and in which order, and which player is armed. StartTest fills
 * entries and presses Start, then reads the pattern, the recorded dialogs and the timers. Two
 * kinds of failure are kept apart: a text that is no number ends the press with a single error
 * box, while values that fail a check give one notice each. ConversionErrorTest first leaves the
 * state of an earlier playback behind, which shows how far a press got before it broke off.
 */
#include "support/shell_fixture.h"
#include "support/hint_messages.h"
#include "support/slot_frequencies.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;
using enum MainControl;

const std::string& Refusal = RefusalOfC;
const std::string& ToneA = ToneMessages[0];
const std::string& ToneB = ToneMessages[1];
const std::string& ToneC = ToneMessages[2];

// What the default error display says of an entry's text.
std::string notANumber(const std::string& text)
{
    // The text is quoted exactly as entered, with trailing spaces, so it can be compared with the
    // box unchanged.
    return "'" + text + "' ist kein gültiger Integerwert.";
}

class StartTest : public ::testing::Test {
protected:
    StartTest()
    {
        // The stream as it runs after launch, so that pausing it shows.
        f.clock.advance(20ms);
    }

    // Fills the entries; an entry given as nullopt keeps its text.
    void enter(std::optional<std::string> a, std::optional<std::string> b, std::optional<std::string> c,
               std::optional<std::string> duration, std::optional<std::string> pattern)
    {
        // An empty string is a value and clears the entry; only nullopt leaves it alone.
        if (a) f.enter(ToneAEntry, *a);
        if (b) f.enter(ToneBEntry, *b);
        if (c) f.enter(ToneCEntry, *c);
        if (duration) f.enter(PassesEntry, *duration);
        if (pattern) f.enter(PatternEntry, *pattern);
    }

    ShellFixture f;
};

TEST_F(StartTest, DefaultEntriesWithSoundCardFillTheModelAndArmTheSequencer)
{
    f.pressStart();
    // Each letter takes the frequency of its tone and an underscore becomes 0, a rest.
    EXPECT_EQ(slotFrequencies(f.pattern()), (std::vector<std::int32_t>{800, 1010, 1200, 800, 1010, 1200, 0, 0}));
    EXPECT_EQ(f.pattern().passes, 5);
    EXPECT_EQ(f.pattern().text, "ABCABC__");
    EXPECT_TRUE(f.dialogs.shown.empty());
    // Exactly one way of playing may be armed: here the stream runs with its slot timer, and the
    // Beep start timer stays off.
    EXPECT_FALSE(f.waveOutput().isPaused());
    EXPECT_TRUE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled());
}

TEST_F(StartTest, DefaultEntriesWithPcSpeakerLeaveTheStreamPausedAndArmTheBeepStartTimer)
{
    f.choose(MenuCommand::ChoosePcSpeaker);
    f.pressStart();
    EXPECT_TRUE(f.dialogs.shown.empty());
    // The fixture let the stream run first, so being paused here is the work of the press.
    EXPECT_TRUE(f.waveOutput().isPaused());
    EXPECT_TRUE(f.beepPlayer().startTimer().isEnabled());
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
}

TEST_F(StartTest, TwoToneFamilyPlaysItsOwnPattern)
{
    f.choose(MenuCommand::ChooseTwoToneFamily);
    f.pressStart();
    // No pattern was entered, so AABBAABB came with the choice of the family.
    EXPECT_EQ(slotFrequencies(f.pattern()), (std::vector<std::int32_t>{800, 800, 1010, 1010, 800, 800, 1010, 1010}));
    EXPECT_EQ(f.pattern().passes, 5);
    EXPECT_TRUE(f.dialogs.shown.empty());
}

struct MessageCase {
    const char* name;
    bool twoTone;
    // A nullopt keeps the default that the chosen family put into the entry.
    std::optional<std::string> a, b, c, duration, pattern;
    // The order counts: letter refusal first, then the invalid slots from 1 to 8, then at most one
    // frequency message.
    std::vector<std::string> messages;
};

// A case shows as its name where a test is listed or fails.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class StartMessagesTest : public StartTest, public ::testing::WithParamInterface<MessageCase> {};

// Every failed check stops playback and shows its box titled "Hinweis" with
// OK only and no icon, in the order of the checks. A test hook re-arms the
// output while each box is open, so each box must have its own stop.
TEST_P(StartMessagesTest, ShowsTheMessagesOfTheFailedChecksInOrder)
{
    const MessageCase& c = GetParam();
    // The family is chosen before the entries are filled, because the choice brings its own
    // pattern and would replace the case's.
    if (c.twoTone)
        f.choose(MenuCommand::ChooseTwoToneFamily);
    enter(c.a, c.b, c.c, c.duration, c.pattern);

    int stoppedBeforeBox = 0;
    f.dialogs.whileOpen = [&](const RecordingDialogs::Shown&) {
        // Counts a box only if the stream is paused and both timers are off at the moment it
        // opens.
        if (f.waveOutput().isPaused() && !f.soundCardPlayer().slotTimer().isEnabled() && !f.beepPlayer().startTimer().isEnabled())
            ++stoppedBeforeBox;
        // Undoes the stop while the box is open. If Start stopped playback only once, the second
        // box would find everything armed and the count would fall short.
        f.waveOutput().setPaused(false);
        f.soundCardPlayer().slotTimer().setEnabled(true);
        f.beepPlayer().startTimer().setEnabled(true);
    };
    f.pressStart();

    EXPECT_EQ(f.dialogs.texts(), c.messages);
    EXPECT_EQ(stoppedBeforeBox, c.messages.size());
    for (const auto& box : f.dialogs.shown) {
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::MessageBox);
        EXPECT_EQ(box.title, "Hinweis");
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, MessageIcon::None);
    }
}

const auto none = std::nullopt;

// A character outside the letters and the underscore costs its own slot only, and one character is
// one slot however many bytes it has: in "AÄ€😀ABCA" slots 2, 3 and 4 are refused and slot 5 is A
// again. A tone of 123 equals the mark of an unset slot, so with ABCABC__ slots 1 and 4 are
// reported, and the tone is also below 150. Ten boxes are one refusal, eight slots and one tone.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartMessagesTest,
    ::testing::Values(
        MessageCase{"ShortPattern", false, none, none, none, none, "ABC",
                    {SlotMessages[3], SlotMessages[4], SlotMessages[5], SlotMessages[6], SlotMessages[7]}},
        MessageCase{"EmptyPattern", false, none, none, none, none, "",
                    {SlotMessages[0], SlotMessages[1], SlotMessages[2], SlotMessages[3], SlotMessages[4],
                     SlotMessages[5], SlotMessages[6], SlotMessages[7]}},
        MessageCase{"SpaceAsThird", false, none, none, none, none, "AB BAABB", {SlotMessages[2]}},
        MessageCase{"DigitAsThird", false, none, none, none, none, "AB1BAABB", {SlotMessages[2]}},
        MessageCase{"OtherLetterAsThird", false, none, none, none, none, "ABDBAABB", {SlotMessages[2]}},
        MessageCase{"NonLatinCharacter", false, none, none, none, none, "AÄ€😀ABCA",
                    {SlotMessages[1], SlotMessages[2], SlotMessages[3]}},
        MessageCase{"ControlCharacter", false, none, none, none, none, "A\tB\nC__A",
                    {SlotMessages[1], SlotMessages[3]}},
        MessageCase{"CharactersAfterTheEighthAreNotRead", false, none, none, none, none,
                    "ABCABC__xyz", {}},
        MessageCase{"TwoToneRefusesCButTakesItsValue", true, none, none, none, none, "AACCAABB",
                    {Refusal}},
        MessageCase{"LimitsAreInRange", false, "150", "5490", "150", none, none, {}},
        MessageCase{"BelowLowest", false, "149", none, none, none, none, {ToneA}},
        MessageCase{"AboveHighest", false, none, "5491", none, none, none, {ToneB}},
        MessageCase{"LastOutOfRangeToneNamesTheMessage", false, "100", none, "6000", none, none,
                    {ToneC}},
        MessageCase{"BOverridesA", false, "100", "6000", none, none, none, {ToneB}},
        MessageCase{"ToneOf123LooksUnset", false, "123", none, none, none, none,
                    {SlotMessages[0], SlotMessages[3], ToneA}},
        MessageCase{"HiddenCIsStillChecked", true, none, none, "6000", none, none, {ToneC}},
        MessageCase{"NegativeAndZeroDurationsAreAccepted", false, none, none, none, "-3", none, {}},
        MessageCase{"TenBoxesAtMost", true, none, none, "123", none, "CCCCCCCC",
                    {Refusal, SlotMessages[0], SlotMessages[1], SlotMessages[2], SlotMessages[3],
                     SlotMessages[4], SlotMessages[5], SlotMessages[6], SlotMessages[7], ToneC}}),
    [](const auto& info) { return std::string(info.param.name); });

// Which frequency message, by the range of each tone.
TEST_F(StartTest, TheFrequencyMessageNamesTheLastToneOutOfRange)
{
    const struct {
        bool aOut, bOut, cOut;
        // Empty where no tone is out of range and no box may appear.
        std::string message;
    } table[] = {
        {false, false, false, {}}, {true, false, false, ToneA}, {false, true, false, ToneB},
        {true, true, false, ToneB}, {false, false, true, ToneC}, {true, false, true, ToneC},
        {false, true, true, ToneC}, {true, true, true, ToneC},
    };
    for (const auto& row : table) {
        // The recorded boxes pile up over the rows, so each row starts with none.
        f.dialogs.shown.clear();
        // The bad values lie on both sides of the range from 150 to 5490. None is 123, which would
        // bring slot messages as well.
        enter(row.aOut ? "100" : "800", row.bOut ? "9000" : "1010", row.cOut ? "0" : "1200", none,
              none);
        f.pressStart();
        const std::vector<std::string> expected =
            row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message};
        EXPECT_EQ(f.dialogs.texts(), expected) << row.aOut << row.bOut << row.cOut;
    }
}

TEST_F(StartTest, TwoToneCSlotsTakeTheHiddenEntrysValue)
{
    f.choose(MenuCommand::ChooseTwoToneFamily);
    f.enter(PatternEntry, "AACCAABB");
    f.pressStart();
    // The press is refused because of the C, yet slots 3 and 4 already hold 1200: the slots are
    // filled before the checks speak.
    EXPECT_EQ(slotFrequencies(f.pattern()), (std::vector<std::int32_t>{800, 800, 1200, 1200, 800, 800, 1010, 1010}));
}

TEST_F(StartTest, AFailedCheckPlaysNothing)
{
    enter(none, none, none, none, "ABC");
    f.pressStart();
    // Leaves time in which a slot timer still armed would move the position or sound a tone.
    f.clock.advance(2s);
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.pattern().slotInPass, 0);
    EXPECT_EQ(f.pattern().soundingFrequency, 0);
}

// A previous press leaves state behind that a conversion error partly keeps.
class ConversionErrorTest : public StartTest {
protected:
    // One good press stores 7 passes and ABAB____. The counters are then set by hand as if
    // playback stood in its fourth pass, and the timer and the pause are undone, so that whatever
    // the next press changes can be seen.
    ConversionErrorTest()
    {
        f.choose(MenuCommand::ChoosePcSpeaker);
        enter(none, none, none, "7", "ABAB____");
        f.pressStart();
        f.pattern().passesCounted = 3;
        f.pattern().slotInPass = 4;
        f.pattern().soundingFrequency = 800;
        f.beepPlayer().startTimer().setEnabled(false);
        f.waveOutput().setPaused(false);
        f.dialogs.shown.clear();
    }

    void expectOnlyTheErrorBox(const std::string& text)
    {
        // Guards front() below, which must not be called on an empty list.
        ASSERT_EQ(f.dialogs.shown.size(), 1u);
        const auto& box = f.dialogs.shown.front();
        // A conversion error differs from a failed check in kind, title and icon; a notice is
        // titled "Hinweis" and has no icon.
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(box.text, notANumber(text));
        EXPECT_EQ(box.title, f.dialogs.applicationTitle);
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }

    void expectNothingArmed()
    {
        EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled());
        EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
        // The constructor left the stream running, and a conversion error must not pause it,
        // whereas a failed check does.
        EXPECT_FALSE(f.waveOutput().isPaused());
    }

    void expectResetSlots()
    {
        EXPECT_EQ(f.pattern().slotInPass, 0);
        EXPECT_EQ(f.pattern().soundingFrequency, 0);
        // 123 marks a slot not filled yet. All eight are reset before the first text is converted,
        // so they show it after any conversion error.
        EXPECT_EQ(slotFrequencies(f.pattern()), (std::vector<std::int32_t>{123, 123, 123, 123, 123, 123, 123, 123}));
    }
};

TEST_F(ConversionErrorTest, InTheDurationKeepsThePreviousCountAndPattern)
{
    enter(none, none, none, "abc", "AAAAAAAA");
    f.pressStart();
    expectOnlyTheErrorBox("abc");
    expectNothingArmed();
    expectResetSlots();
    // The duration is converted before anything but the reset slots is stored, so the 7, the 3 and
    // the old pattern all survive.
    EXPECT_EQ(f.pattern().passes, 7);
    EXPECT_EQ(f.pattern().passesCounted, 3);
    EXPECT_EQ(f.pattern().text, "ABAB____");
}

TEST_F(ConversionErrorTest, InAToneStoresCountAndPatternFirst)
{
    const struct {
        MainControl entry;
        // An empty text, letters O in place of zeros, and a trailing space are all no numbers.
        std::string text;
    } cases[] = {{ToneAEntry, ""}, {ToneBEntry, "8OO"}, {ToneCEntry, "800 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(mainWindowControl(c.entry).objectName) + " \"" + c.text + "\"");
        f.dialogs.shown.clear();
        // Refills every entry, since the round before left one of them unreadable.
        enter("800", "1010", "1200", "9", "AAAAAAAA");
        f.enter(c.entry, c.text);
        f.pressStart();
        expectOnlyTheErrorBox(c.text);
        expectNothingArmed();
        // This holds even when only tone C is bad: all three tones are converted before the first
        // slot is filled.
        expectResetSlots();
        EXPECT_EQ(f.pattern().passes, 9);
        EXPECT_EQ(f.pattern().passesCounted, 0);
        EXPECT_EQ(f.pattern().text, "AAAAAAAA");
    }
}

TEST_F(ConversionErrorTest, TheDurationIsConvertedBeforeTheTones)
{
    enter("x", none, none, "y", none);
    f.pressStart();
    // Both texts are bad, but the first error ends the press, so the tone's text is never
    // reported.
    expectOnlyTheErrorBox("y");
}

TEST_F(ConversionErrorTest, AHiddenEntryIsStillConverted)
{
    f.choose(MenuCommand::ChooseTwoToneFamily);
    // The two-tone family hides tone C, but its text is still read and can stop the press.
    enter(none, none, "zwölfhundert", none, none);
    f.pressStart();
    expectOnlyTheErrorBox("zwölfhundert");
}

TEST_F(StartTest, NoTimerLeftShowsTheErrorAndMakesNoChecks)
{
    enter(none, none, none, none, "ABC");
    // Sets the limit to the number of timers already running, so that the one Start needs cannot
    // be had.
    f.clock.setTimerLimit(f.clock.runningTimers());
    f.pressStart();
    // The pattern ABC would bring five slot messages; a single box shows that the checks were not
    // reached.
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(f.dialogs.shown[0].text, "Nicht genügend Timer verfügbar");
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
}

TEST_F(StartTest, AnyTextInAnyEntryEndsInMessagesOrTheConversionError)
{
    // None of these is a number that fits: the long digits and the nine hex digits overflow 32
    // bits. As a pattern, the run of A is valid, since only its first eight characters are read.
    const std::string texts[] = {
        std::string(100000, 'A'), std::string(5000, '9'),
        "\x01\x02\x1b[0m", "Тон", "音",
        "99999999999999999999", "$FFFFFFFFF", "%1%2",
        "'; DROP TABLE", std::string(),
    };
    for (MainControl entry : {ToneAEntry, ToneBEntry, ToneCEntry, PassesEntry, PatternEntry}) {
        for (const std::string& text : texts) {
            enter("800", "1010", "1200", "5", "ABCABC__");
            f.enter(entry, text);
            f.dialogs.shown.clear();
            f.pressStart();
            // Ten is the most a press can show: one letter refusal, eight slots and one frequency.
            ASSERT_LE(f.dialogs.shown.size(), 10u);
            if (entry != PatternEntry) {
                ASSERT_EQ(f.dialogs.shown.size(), 1u) << mainWindowControl(entry).objectName;
                EXPECT_EQ(f.dialogs.shown[0].kind, RecordingDialogs::Kind::Error);
                EXPECT_EQ(f.dialogs.shown[0].text, notANumber(text));
            } else {
                // The tones are valid and this family takes A, B and C, so only slot messages can
                // appear; for the run of A there are none.
                for (const auto& box : f.dialogs.shown)
                    EXPECT_TRUE(std::find(SlotMessages.begin(), SlotMessages.end(), box.text) !=
                                SlotMessages.end())
                        << box.text;
            }
        }
    }
}

} // namespace
} // namespace tonkel::test
