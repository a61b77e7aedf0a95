#include "support/window_fixture.h"
#include "support/hint_messages.h"
#include "support/slot_frequencies.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

const std::string& Refusal = RefusalOfC;
const std::string& ToneA = ToneMessages[0];
const std::string& ToneB = ToneMessages[1];
const std::string& ToneC = ToneMessages[2];

// What the default error display says of an entry's text.
std::string notANumber(const QString& text)
{
    return "'" + text.toStdString() + "' ist kein gültiger Integerwert.";
}

class StartTest : public ::testing::Test {
protected:
    StartTest()
    {
        // The stream as it runs after launch, so that pausing it shows.
        f.clock.advance(20ms);
    }

    // Fills the entries; an entry given as nullopt keeps its text.
    void enter(std::optional<QString> a, std::optional<QString> b, std::optional<QString> c,
               std::optional<QString> duration, std::optional<QString> pattern)
    {
        if (a) f.form->toneAEntry->setText(*a);
        if (b) f.form->toneBEntry->setText(*b);
        if (c) f.form->toneCEntry->setText(*c);
        if (duration) f.form->passesEntry->setText(*duration);
        if (pattern) f.form->patternEntry->setText(*pattern);
    }

    WindowFixture f;
};

TEST_F(StartTest, DefaultEntriesWithSoundCardFillTheModelAndArmTheSequencer)
{
    f.pressStart();
    EXPECT_EQ(slotFrequencies(f.form->pattern()), (std::vector<std::int32_t>{800, 1010, 1200, 800, 1010, 1200, 0, 0}));
    EXPECT_EQ(f.form->pattern().passes, 5);
    EXPECT_EQ(f.form->pattern().text, "ABCABC__");
    EXPECT_TRUE(f.dialogs.shown.empty());
    EXPECT_FALSE(f.form->waveOutput().isPaused());
    EXPECT_TRUE(f.form->soundCardPlayer().slotTimer().isEnabled());
    EXPECT_FALSE(f.form->beepPlayer().startTimer().isEnabled());
}

TEST_F(StartTest, DefaultEntriesWithPcSpeakerLeaveTheStreamPausedAndArmTheBeepStartTimer)
{
    f.form->pcSpeakerItem.click();
    f.pressStart();
    EXPECT_TRUE(f.dialogs.shown.empty());
    EXPECT_TRUE(f.form->waveOutput().isPaused());
    EXPECT_TRUE(f.form->beepPlayer().startTimer().isEnabled());
    EXPECT_FALSE(f.form->soundCardPlayer().slotTimer().isEnabled());
}

TEST_F(StartTest, TwoToneFamilyPlaysItsOwnPattern)
{
    f.form->twoToneFamilyItem.click();
    f.pressStart();
    EXPECT_EQ(slotFrequencies(f.form->pattern()), (std::vector<std::int32_t>{800, 800, 1010, 1010, 800, 800, 1010, 1010}));
    EXPECT_EQ(f.form->pattern().passes, 5);
    EXPECT_TRUE(f.dialogs.shown.empty());
}

struct MessageCase {
    const char* name;
    bool twoTone;
    std::optional<QString> a, b, c, duration, pattern;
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
    if (c.twoTone)
        f.form->twoToneFamilyItem.click();
    enter(c.a, c.b, c.c, c.duration, c.pattern);

    int stoppedBeforeBox = 0;
    f.dialogs.whileOpen = [&](const RecordingDialogs::Shown&) {
        if (f.form->waveOutput().isPaused() && !f.form->soundCardPlayer().slotTimer().isEnabled() && !f.form->beepPlayer().startTimer().isEnabled())
            ++stoppedBeforeBox;
        f.form->waveOutput().setPaused(false);
        f.form->soundCardPlayer().slotTimer().setEnabled(true);
        f.form->beepPlayer().startTimer().setEnabled(true);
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
        MessageCase{"LowerCaseArrivesAsCapitals", false, none, none, none, none, "abcabc__", {}},
        MessageCase{"NonLatinCharacter", false, none, none, none, none, "AÄ€😀ABCA",
                    {SlotMessages[1], SlotMessages[2], SlotMessages[3]}},
        MessageCase{"ControlCharacter", false, none, none, none, none, QStringLiteral("A\tB\nC__A"),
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
        std::string message;
    } table[] = {
        {false, false, false, {}}, {true, false, false, ToneA}, {false, true, false, ToneB},
        {true, true, false, ToneB}, {false, false, true, ToneC}, {true, false, true, ToneC},
        {false, true, true, ToneC}, {true, true, true, ToneC},
    };
    for (const auto& row : table) {
        f.dialogs.shown.clear();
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
    f.form->twoToneFamilyItem.click();
    f.form->patternEntry->setText("AACCAABB");
    f.pressStart();
    EXPECT_EQ(slotFrequencies(f.form->pattern()), (std::vector<std::int32_t>{800, 800, 1200, 1200, 800, 800, 1010, 1010}));
}

TEST_F(StartTest, AFailedCheckPlaysNothing)
{
    enter(none, none, none, none, "ABC");
    f.pressStart();
    f.clock.advance(2s);
    EXPECT_FALSE(f.form->soundCardPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.form->pattern().slotInPass, 0);
    EXPECT_EQ(f.form->pattern().soundingFrequency, 0);
}

// A previous press leaves state behind that a conversion error partly keeps.
class ConversionErrorTest : public StartTest {
protected:
    ConversionErrorTest()
    {
        f.form->pcSpeakerItem.click();
        enter(none, none, none, "7", "ABAB____");
        f.pressStart();
        f.form->pattern().passesCounted = 3;
        f.form->pattern().slotInPass = 4;
        f.form->pattern().soundingFrequency = 800;
        f.form->beepPlayer().startTimer().setEnabled(false);
        f.form->waveOutput().setPaused(false);
        f.dialogs.shown.clear();
    }

    void expectOnlyTheErrorBox(const QString& text)
    {
        ASSERT_EQ(f.dialogs.shown.size(), 1u);
        const auto& box = f.dialogs.shown.front();
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(box.text, notANumber(text));
        EXPECT_EQ(box.title, f.dialogs.applicationTitle);
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }

    void expectNothingArmed()
    {
        EXPECT_FALSE(f.form->beepPlayer().startTimer().isEnabled());
        EXPECT_FALSE(f.form->soundCardPlayer().slotTimer().isEnabled());
        EXPECT_FALSE(f.form->waveOutput().isPaused());
    }

    void expectResetSlots()
    {
        EXPECT_EQ(f.form->pattern().slotInPass, 0);
        EXPECT_EQ(f.form->pattern().soundingFrequency, 0);
        EXPECT_EQ(slotFrequencies(f.form->pattern()), (std::vector<std::int32_t>{123, 123, 123, 123, 123, 123, 123, 123}));
    }
};

TEST_F(ConversionErrorTest, InTheDurationKeepsThePreviousCountAndPattern)
{
    enter(none, none, none, "abc", "AAAAAAAA");
    f.pressStart();
    expectOnlyTheErrorBox("abc");
    expectNothingArmed();
    expectResetSlots();
    EXPECT_EQ(f.form->pattern().passes, 7);
    EXPECT_EQ(f.form->pattern().passesCounted, 3);
    EXPECT_EQ(f.form->pattern().text, "ABAB____");
}

TEST_F(ConversionErrorTest, InAToneStoresCountAndPatternFirst)
{
    const struct {
        QLineEdit* entry;
        QString text;
    } cases[] = {{f.form->toneAEntry, ""}, {f.form->toneBEntry, "8OO"}, {f.form->toneCEntry, "800 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry->objectName().toStdString() + " \"" + c.text.toStdString() + "\"");
        f.dialogs.shown.clear();
        enter("800", "1010", "1200", "9", "AAAAAAAA");
        c.entry->setText(c.text);
        f.pressStart();
        expectOnlyTheErrorBox(c.text);
        expectNothingArmed();
        expectResetSlots();
        EXPECT_EQ(f.form->pattern().passes, 9);
        EXPECT_EQ(f.form->pattern().passesCounted, 0);
        EXPECT_EQ(f.form->pattern().text, "AAAAAAAA");
    }
}

TEST_F(ConversionErrorTest, TheDurationIsConvertedBeforeTheTones)
{
    enter("x", none, none, "y", none);
    f.pressStart();
    expectOnlyTheErrorBox("y");
}

TEST_F(ConversionErrorTest, AHiddenEntryIsStillConverted)
{
    f.form->twoToneFamilyItem.click();
    enter(none, none, "zwölfhundert", none, none);
    f.pressStart();
    expectOnlyTheErrorBox("zwölfhundert");
}

TEST_F(StartTest, NoTimerLeftShowsTheErrorAndMakesNoChecks)
{
    enter(none, none, none, none, "ABC");
    f.clock.setTimerLimit(f.clock.runningTimers());
    f.pressStart();
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(f.dialogs.shown[0].text, "Nicht genügend Timer verfügbar");
    EXPECT_FALSE(f.form->soundCardPlayer().slotTimer().isEnabled());
}

TEST_F(StartTest, AnyTextInAnyEntryEndsInMessagesOrTheConversionError)
{
    const QString texts[] = {
        QString(100000, QLatin1Char('A')), QString(5000, QLatin1Char('9')),
        QStringLiteral("\x01\x02\x1b[0m"), QStringLiteral("Тон"), QStringLiteral("音"),
        QStringLiteral("99999999999999999999"), QStringLiteral("$FFFFFFFFF"), QStringLiteral("%1%2"),
        QStringLiteral("'; DROP TABLE"), QString(),
    };
    QLineEdit* entries[] = {f.form->toneAEntry, f.form->toneBEntry, f.form->toneCEntry, f.form->passesEntry,
                            f.form->patternEntry};
    for (QLineEdit* entry : entries) {
        for (const QString& text : texts) {
            enter("800", "1010", "1200", "5", "ABCABC__");
            entry->setText(text);
            f.dialogs.shown.clear();
            f.pressStart();
            ASSERT_LE(f.dialogs.shown.size(), 10u);
            if (entry != f.form->patternEntry) {
                ASSERT_EQ(f.dialogs.shown.size(), 1u) << entry->objectName().toStdString();
                EXPECT_EQ(f.dialogs.shown[0].kind, RecordingDialogs::Kind::Error);
                EXPECT_EQ(f.dialogs.shown[0].text, notANumber(text));
            } else {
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
