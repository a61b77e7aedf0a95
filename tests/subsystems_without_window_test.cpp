// The Start command and the players as classes of their own: each is built
// here from the pattern and the doubles of its devices alone, with no window,
// the way another front end (or a test) would use it.

#include "pattern/pager_family.h"
#include "pattern/start_checks.h"
#include "platform/speaker_access.h"
#include "shell/start_command.h"
#include "doubles/virtual_wave_output.h"
#include "platform/toolkit_error.h"
#include "doubles/virtual_clock.h"
#include "support/slot_frequencies.h"
#include "soundcard/sound_card_player.h"
#include "speaker/beep_player.h"
#include "speaker/timer_chip.h"
#include "speaker/timer_chip_player.h"
#include "support/hint_messages.h"
#include "support/recording_devices.h"
#include "support/recording_dialogs.h"
#include "support/speaker_chip_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

const PagerFamily& ThreeTones = PagerFamilies[0];
const PagerFamily& TwoTones = PagerFamilies[1];
// A family the program does not have, as a new row of the table would be:
// three tones, of which a pattern may not use B.
constexpr PagerFamily WithoutB{.name = "Ohne B",
                               .toneCount = 3,
                               .patternLetters = "AC",
                               .tones = {"600", "700", "900"},
                               .pattern = "AACC____",
                               .passes = "3",
                               .letterRefusal = "Kein B!"};

// The checks the window and the command line share.
struct CheckCase {
    const char* name;
    StartEntries entries;
    const PagerFamily* family;
    std::vector<std::int32_t> slotFrequency;
    std::vector<std::string> refusals;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class StartChecksTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StartChecksTest, ReadsTheSlotsAndRefusesInTheWindowsOrder)
{
    const CheckCase& c = GetParam();
    TonePattern pattern;
    const StartFindings findings = readStartEntries(c.entries, pattern);
    EXPECT_EQ(slotFrequencies(pattern), c.slotFrequency);
    EXPECT_EQ(startRefusals(findings, pattern, *c.family), c.refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StartChecksTest,
    ::testing::Values(
        CheckCase{"ThreeTones", {"800", "1010", "1200", "5", "ABCABC__"}, &ThreeTones,
                  {800, 1010, 1200, 800, 1010, 1200, 0, 0}, {}},
        CheckCase{"HexAndSpaces", {" $320", "1010", "1200", "$A", "A_B_C_A_"}, &ThreeTones,
                  {800, 0, 1010, 0, 1200, 0, 800, 0}, {}},
        CheckCase{"TwoTonesWithoutC", {"800", "1010", std::nullopt, "5", "AABBAABB"},
                  &TwoTones, {800, 800, 1010, 1010, 800, 800, 1010, 1010}, {}},
        // With no tone C, a C is refused for itself, not as an invalid slot.
        CheckCase{"TwoTonesRefuseC", {"800", "1010", std::nullopt, "5", "ABCABC__"},
                  &TwoTones, {800, 1010, 0, 800, 1010, 0, 0, 0}, {RefusalOfC}},
        // The two-tone window still has its hidden C entry, range-checked.
        CheckCase{"TwoToneWindowChecksItsHiddenC", {"800", "1010", "99", "5", "AABB"},
                  &TwoTones, {800, 800, 1010, 1010, UnsetSlot, UnsetSlot, UnsetSlot, UnsetSlot},
                  {SlotMessages[4], SlotMessages[5], SlotMessages[6], SlotMessages[7], ToneMessages[2]}},
        CheckCase{"EveryRefusalInOrder", {"100", "6000", "1200", "5", "CxAB"}, &TwoTones,
                  {1200, UnsetSlot, 100, 6000, UnsetSlot, UnsetSlot, UnsetSlot, UnsetSlot},
                  {RefusalOfC, SlotMessages[1], SlotMessages[4], SlotMessages[5], SlotMessages[6],
                   SlotMessages[7], ToneMessages[1]}},
        // The refusal and the letters are the family's row, not a rule of
        // the two-tone family: a row without B refuses B once, C it takes.
        CheckCase{"ARowOfItsOwnRefusesItsOwnLetter", {"800", "1010", "1200", "5", "ABCBA___"}, &WithoutB,
                  {800, 1010, 1200, 1010, 800, 0, 0, 0}, {"Kein B!"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text that is no number stops the reading where it is read; what was
// read before stays, as a sequencer still running would play it.
TEST(StartChecks, AConversionErrorLeavesTheStepsBeforeItDone)
{
    TonePattern pattern;
    pattern.slotInPass = 3;
    pattern.passesCounted = 2;
    pattern.soundingFrequency = 800;
    pattern.slotFrequency.fill(440);
    try {
        readStartEntries({"800", "zehn", "1200", "7", "ABCABC__"}, pattern);
        FAIL() << "no ConvertError";
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), "'zehn' ist kein gültiger Integerwert.");
    }
    EXPECT_EQ(pattern.slotInPass, 0);
    EXPECT_EQ(pattern.passesCounted, 0);
    EXPECT_EQ(pattern.soundingFrequency, 0);
    EXPECT_EQ(pattern.passes, 7);
    EXPECT_EQ(pattern.text, "ABCABC__");
    EXPECT_EQ(slotFrequencies(pattern), std::vector<std::int32_t>(8, UnsetSlot));
}

// The pieces of the program around one pattern, on a virtual clock, bound
// the way the main window binds them.
class Subsystems : public ::testing::Test {
protected:
    Subsystems()
    {
        wave.onFillBuffer = [this](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            return soundCard.fillBuffer(call, samples, count);
        };
        soundCard.streamStartTimer().setOnTimer([this] { soundCard.startStream("0"); });
        soundCard.slotTimer().setOnTimer([this] { soundCard.beginNextSlot(); });
        beep.startTimer().setOnTimer([this] { beep.play(); });
        timerChip.slotTimer().setOnTimer([this] { timerChip.beginNextSlot(); });
    }

    VirtualClock clock;
    RecordingDialogs dialogs;
    RecordingBeeper beeper{clock};
    RecordingPorts ports;
    VirtualWaveOutput wave{clock};
    TonePattern pattern;
    SoundCardPlayer soundCard{pattern, wave, clock, dialogs};
    TimerChipPlayer timerChip{pattern, ports, clock};
    BeepPlayer beep{pattern, beeper, timerChip, clock, SpeakerAccess::BeepService};
    StartCommand start{pattern, soundCard, beep, dialogs};
};

TEST_F(Subsystems, TheSoundCardPlaysEachSlotOfEveryPassThenPauses)
{
    std::vector<std::int32_t> filled; // the tone of each buffer, in order
    wave.onFillBuffer = [this, &filled](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
        filled.push_back(pattern.soundingFrequency);
        return soundCard.fillBuffer(call, samples, count);
    };
    clock.advance(10ms);
    ASSERT_TRUE(wave.isActive());
    filled.clear();

    start.run({"800", "1010", "1200", "2", "AB_C____"}, ThreeTones, SoundOutput::SoundCard);
    clock.advance(3s);

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(soundCard.slotTimer().isEnabled());
    EXPECT_TRUE(wave.isPaused());
    EXPECT_EQ(pattern.passesCounted, 2);
    std::vector<std::int32_t> runs;
    for (std::int32_t hz : filled) {
        if (runs.empty() || runs.back() != hz)
            runs.push_back(hz);
    }
    EXPECT_EQ(runs, (std::vector<std::int32_t>{0, 800, 1010, 0, 1200, 0, 800, 1010, 0, 1200, 0}));
}

TEST_F(Subsystems, ARefusedStartStopsTheSoundCardButNotATimerChipSequence)
{
    clock.advance(10ms);
    start.run({"800", "1010", "1200", "5", "ABCABC__"}, ThreeTones, SoundOutput::SoundCard);
    clock.advance(300ms);
    timerChip.slotTimer().setEnabled(true);

    start.run({"800", "1010", "1200", "5", "AB"}, ThreeTones, SoundOutput::SoundCard);

    EXPECT_EQ(dialogs.shown.size(), 6u);
    EXPECT_FALSE(soundCard.slotTimer().isEnabled());
    EXPECT_FALSE(beep.startTimer().isEnabled());
    EXPECT_TRUE(wave.isPaused());
    EXPECT_TRUE(timerChip.slotTimer().isEnabled());
}

TEST_F(Subsystems, TheBeepPlayerSoundsEveryPassAsRuns)
{
    start.run({"800", "1010", "1200", "2", "AABB__C_"}, ThreeTones, SoundOutput::PcSpeaker);
    EXPECT_TRUE(wave.isPaused());
    clock.advance(125ms);

    const std::vector<RecordingBeeper::Call> pass = {{800, 250}, {1010, 250}, {20000, 250}, {1200, 125}, {20000, 125}};
    std::vector<RecordingBeeper::Call> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(beeper.calls, expected);
    EXPECT_EQ(beep.runs().passesBegun, 2);
    EXPECT_FALSE(beep.startTimer().isEnabled());
}

// Where programs may reach the ports, the Beep player's start hands the
// pattern to the timer chip, which sounds a tone wherever the frequency
// changes and falls silent for rests and at the end.
TEST(TimerChipPlayerAlone, PlaysThePatternOnTheChipAndEndsSilent)
{
    VirtualClock clock;
    RecordingBeeper beeper{clock};
    RecordingPorts ports;
    TonePattern pattern;
    TimerChipPlayer timerChip{pattern, ports, clock};
    BeepPlayer beep{pattern, beeper, timerChip, clock, SpeakerAccess::TimerChipPorts};
    beep.startTimer().setOnTimer([&] { beep.play(); });
    timerChip.slotTimer().setOnTimer([&] { timerChip.beginNextSlot(); });

    readStartEntries({"800", "1010", "1200", "1", "AAB_____"}, pattern);
    beep.startTimer().setEnabled(true);

    SpeakerChipModel chip;
    std::size_t seen = 0;
    std::vector<double> heard; // the tone after each slot tick
    clock.advance(125ms); // the hand-over
    for (int slot = 1; slot <= 8; ++slot) {
        clock.advance(125ms);
        seen = chip.replay(ports.accesses, seen);
        heard.push_back(chip.soundingHz());
    }
    EXPECT_TRUE(beeper.calls.empty());
    EXPECT_FALSE(timerChip.slotTimer().isEnabled());
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_NEAR(heard[0], 800, 1);
    EXPECT_NEAR(heard[1], 800, 1);
    EXPECT_NEAR(heard[2], 1010, 1);
    for (std::size_t i = 3; i < 8; ++i)
        EXPECT_EQ(heard[i], 0) << "slot " << i + 1;
}

} // namespace
} // namespace tonkel::test
