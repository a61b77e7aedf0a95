/*
 * Checks which port accesses the timer-chip player makes, in which order, and whether the chip
 * would be sounding after them. The tests drive the player directly for single tones, through
 * simulated time for whole patterns, and through quitting, closing the window and the off button.
 * Recorded accesses are judged in two ways: ExpectedAccesses turns a list of Ops into the exact
 * accesses, and SpeakerChipModel replays the recording to tell which divisor sounds. Both carry
 * state from one call to the next, so a sequence must be given to them in playing order and only
 * once.
 */
#include "support/shell_fixture.h"
#include "support/speaker_chip_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <vector>

namespace tonkel::test {

// Port accesses read as they would be written down: "out 43 B6".
void PrintTo(const RecordingPorts::Access& a, std::ostream* os)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s %02X %02X", a.write ? "out" : "in", a.port, a.value);
    *os << text;
}

} // namespace tonkel::test

namespace tonkel {
namespace {

using test::ShellFixture;
using test::SpeakerChipModel;
using Access = test::RecordingPorts::Access;

// One thing the driver does to the chip: load a divisor and switch on, or
// switch off.
struct Op {
    std::uint32_t divisor; // 0: SpeakerOff
};
constexpr Op Off{0};
// Tone(0) would equal Off, because a zero divisor is what marks switching off.
constexpr Op Tone(std::uint32_t divisor) { return Op{divisor}; }

// The port accesses the driver makes for `ops`, starting from the value
// port 0x61 then holds.
class ExpectedAccesses {
public:
    explicit ExpectedAccesses(std::uint8_t port61) : port61_(port61) {}

    // Every Op begins with the same control write and a read of port 0x61. The port value is
    // carried from Op to Op and from call to call. From 0x30, Tone(1491) reads 30, writes 33, then
    // sends D3 and 05; an Off after it reads 33 and writes 30. An empty list gives no accesses.
    std::vector<Access> of(const std::vector<Op>& ops)
    {
        std::vector<Access> list;
        for (const Op& op : ops) {
            list.push_back({true, 0x43, 0xB6});
            list.push_back({false, 0x61, port61_});
            if (op.divisor == 0) {
                // Only bits 0 and 1 are cleared; the other six must go back as they were read.
                port61_ = static_cast<std::uint8_t>(port61_ & 0xFC);
                list.push_back({true, 0x61, port61_});
            } else {
                port61_ = static_cast<std::uint8_t>(port61_ | 0x03);
                list.push_back({true, 0x61, port61_});
                // The low byte goes first, and swapping the two would load another divisor. Bits
                // above the sixteenth are dropped, which the 1 Hz case relies on.
                list.push_back({true, 0x42, static_cast<std::uint8_t>(op.divisor & 0xFF)});
                list.push_back({true, 0x42, static_cast<std::uint8_t>((op.divisor >> 8) & 0xFF)});
            }
        }
        return list;
    }

private:
    std::uint8_t port61_;
};

struct ToneCase {
    std::uint16_t frequency;
    std::uint8_t port61Before;
    std::vector<Access> accesses;
};

class SpeakerToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpeakerToneTest, ProgramsChannel2InOrder)
{
    const ToneCase& c = GetParam();
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    // This must be set before the call, since the driver reads the port and its upper six bits
    // return in the expected write.
    f.ports.port61 = c.port61Before;

    f.timerChipPlayer().speakerTone(c.frequency);

    // Comparing the whole lists also catches an extra, missing or swapped access.
    EXPECT_EQ(f.ports.accesses, c.accesses);
}

// The divisor is cut off, not rounded: 1193180 / 150 is 7954.53, and 7954 is expected. The
// starting port values cover both low bits clear, one set and both set.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, SpeakerToneTest,
    ::testing::Values(
        // 1193180 / 800 = 1491 = 0x05D3
        ToneCase{800, 0x30,
                 {{true, 0x43, 0xB6}, {false, 0x61, 0x30}, {true, 0x61, 0x33},
                  {true, 0x42, 0xD3}, {true, 0x42, 0x05}}},
        // 7954 = 0x1F12; bits 2 to 7 of port 0x61 are written back as read
        ToneCase{150, 0xFC,
                 {{true, 0x43, 0xB6}, {false, 0x61, 0xFC}, {true, 0x61, 0xFF},
                  {true, 0x42, 0x12}, {true, 0x42, 0x1F}}},
        // 217 = 0x00D9
        ToneCase{5490, 0x01,
                 {{true, 0x43, 0xB6}, {false, 0x61, 0x01}, {true, 0x61, 0x03},
                  {true, 0x42, 0xD9}, {true, 0x42, 0x00}}},
        // 1193180 = 0x1234DC: the chip takes the low 16 bits
        ToneCase{1, 0x30,
                 {{true, 0x43, 0xB6}, {false, 0x61, 0x30}, {true, 0x61, 0x33},
                  {true, 0x42, 0xDC}, {true, 0x42, 0x34}}},
        // No divisor for 0 Hz: the speaker is switched off instead.
        ToneCase{0, 0x33, {{true, 0x43, 0xB6}, {false, 0x61, 0x33}, {true, 0x61, 0x30}}}));

TEST(SpeakerOff, ClearsGateAndDataOnlyAndSilencesTheChip)
{
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    f.ports.port61 = 0x30;
    f.timerChipPlayer().speakerTone(1010);
    SpeakerChipModel chip;
    chip.replay(f.ports.accesses);
    // The silence checked at the end means something only if a tone sounds here. 1193180 / 1010 is
    // cut off to 1181.
    ASSERT_EQ(chip.soundingDivisor(), 1181u);
    // Leaves only the accesses of speakerOff to compare. The chip model keeps its state and takes
    // them as a continuation.
    f.ports.accesses.clear();

    f.timerChipPlayer().speakerOff();

    const std::vector<Access> expected{{true, 0x43, 0xB6}, {false, 0x61, 0x33}, {true, 0x61, 0x30}};
    EXPECT_EQ(f.ports.accesses, expected);
    chip.replay(f.ports.accesses);
    EXPECT_EQ(chip.soundingDivisor(), 0u);
}

// A playback on the 9x family, tick by tick: the operations each tick makes
// (ticks not listed make none), and the tick after which the timer-chip slot timer is off.
struct SequenceCase {
    const char* name;
    test::SpeakerEntries entries;
    // Ticks count from 1 and run on over the passes, so tick 9 is slot 1 of the second pass.
    std::map<int, std::vector<Op>> ticks;
    int lastTick;
};

// 1193180 divided by 800, 1010 and 1200 with the fraction dropped; 994.3 becomes 994.
constexpr std::uint32_t D800 = 1491, D1010 = 1181, D1200 = 994;

std::map<int, std::vector<Op>> threeToneDefaults()
{
    std::map<int, std::vector<Op>> ticks;
    for (int pass = 0; pass < 2; ++pass) {
        const int t = pass * 8;
        ticks[t + 1] = {Tone(D800)};
        ticks[t + 2] = {Tone(D1010)};
        ticks[t + 3] = {Tone(D1200)};
        ticks[t + 4] = {Tone(D800)};
        ticks[t + 5] = {Tone(D1010)};
        ticks[t + 6] = {Tone(D1200)};
        // A rest is switched off on its own tick even when the slot before it was silent too,
        // unlike a repeated tone, which makes no access.
        ticks[t + 7] = {Off};
        ticks[t + 8] = {Off};
    }
    // Replaces the single Off stored by the loop: slot 8 of the last pass is a rest, and the end
    // of the playback adds its own Off in the same tick.
    ticks[16] = {Off, Off};
    return ticks;
}

// Entries are the pattern, tones A, B and C, and the number of passes. A tone equal to the one
// sounding is not programmed again, even across passes: in ABBBBBBA slot 8 and the next slot 1 are
// both A, so tick 9 is not listed. A rest breaks such a run. A count of zero still plays slot 1
// and ends within that tick.
const SequenceCase sequenceCases[] = {
    {"ThreeToneDefaults", {"ABCABC__", "800", "1010", "1200", "2"}, threeToneDefaults(), 16},
    {"TwoToneDefaults",
     {"AABBAABB", "800", "1010", "1200", "2"},
     {{1, {Tone(D800)}}, {3, {Tone(D1010)}}, {5, {Tone(D800)}}, {7, {Tone(D1010)}},
      {9, {Tone(D800)}}, {11, {Tone(D1010)}}, {13, {Tone(D800)}}, {15, {Tone(D1010)}},
      {16, {Off}}},
     16},
    {"CountZero", {"ABCABC__", "800", "1010", "1200", "0"}, {{1, {Tone(D800), Off}}}, 1},
    {"CountZeroFromARest", {"_ABCABC_", "800", "1010", "1200", "0"}, {{1, {Off, Off}}}, 1},
    {"EightRests",
     {"________", "800", "1010", "1200", "1"},
     {{1, {Off}}, {2, {Off}}, {3, {Off}}, {4, {Off}}, {5, {Off}}, {6, {Off}}, {7, {Off}},
      {8, {Off, Off}}},
     8},
    {"AllEqualIsProgrammedOnce",
     {"BBBBBBBB", "800", "1010", "1200", "3"}, {{1, {Tone(D1010)}}, {24, {Off}}}, 24},
    {"EqualEndsRunOnAcrossThePass",
     {"ABBBBBBA", "800", "1010", "1200", "2"},
     {{1, {Tone(D800)}}, {2, {Tone(D1010)}}, {8, {Tone(D800)}},
      {10, {Tone(D1010)}}, {16, {Tone(D800), Off}}},
     16},
    {"ToneAfterARestIsProgrammedAgain",
     {"AA_AAAAA", "800", "1010", "1200", "1"},
     {{1, {Tone(D800)}}, {3, {Off}}, {4, {Tone(D800)}}, {8, {Off}}},
     8},
};

class TimerChipSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TimerChipSequenceTest, EachTickMakesExactlyItsPortAccesses)
{
    const SequenceCase& c = GetParam();
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    test::startOnSpeaker(f, c.entries);
    ASSERT_TRUE(f.dialogs.shown.empty());

    // The Beep start timer hands over after 125 ms, the timer-chip slot timer ticks 125 ms later.
    f.advanceMs(249);
    // Tick 1 is due at 250 ms, so one millisecond earlier the slot timer must be running with
    // nothing sent yet.
    ASSERT_TRUE(f.ports.accesses.empty());
    ASSERT_TRUE(f.timerChipPlayer().slotTimer().isEnabled());

    ExpectedAccesses expected(f.ports.port61);
    SpeakerChipModel chip;
    // Outlives the ticks that make no access, because the chip goes on sounding the last divisor
    // through them.
    std::uint32_t heard = 0;
    std::size_t seen = 0;
    // Sixteen ticks beyond the end, two passes long, show that nothing more is sent once the
    // playback is over.
    for (int tick = 1; tick <= c.lastTick + 16; ++tick) {
        f.advanceMs(tick == 1 ? 1 : 125);
        const auto found = c.ticks.find(tick);
        const std::vector<Op> ops = found == c.ticks.end() ? std::vector<Op>{} : found->second;
        const std::vector<Access> made(f.ports.accesses.begin() + static_cast<long>(seen),
                                       f.ports.accesses.end());
        EXPECT_EQ(made, expected.of(ops)) << "tick " << tick;

        // Moves the mark past what was replayed, so the next tick is compared with its own
        // accesses alone.
        seen = chip.replay(f.ports.accesses, seen);
        if (!ops.empty())
            heard = ops.back().divisor;
        EXPECT_EQ(chip.soundingDivisor(), heard) << "tick " << tick;
        // The tick that makes the closing Off also stops the timer, so it is already off after
        // lastTick itself.
        EXPECT_EQ(f.timerChipPlayer().slotTimer().isEnabled(), tick < c.lastTick) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, TimerChipSequenceTest, ::testing::ValuesIn(sequenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimerChipSequence, NegativeCountNeverStops)
{
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    test::startOnSpeaker(f, {"ABCABC__", "800", "1010", "1200", "-1"});
    // Ticks fall at 250 ms and every 125 ms after it, so this reaches tick 16, the end of the
    // second pass.
    f.advanceMs(250 + 125 * 15);
    const std::size_t secondPassEnd = f.ports.accesses.size();
    f.advanceMs(125 * 8);
    const std::vector<Access> thirdPass(f.ports.accesses.begin() + static_cast<long>(secondPassEnd),
                                        f.ports.accesses.end());

    // Twenty more passes of eight slots; with the three before them, the counter must read 23.
    f.advanceMs(125 * 8 * 20);

    EXPECT_TRUE(f.timerChipPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.pattern().passesCounted, 23);
    EXPECT_EQ(f.pattern().slotInPass, 0);
    const std::vector<Access> lastPass(f.ports.accesses.end() - static_cast<long>(thirdPass.size()),
                                       f.ports.accesses.end());
    EXPECT_EQ(lastPass, thirdPass);
    // The second pass ended in rests, so the third begins with bits 0 and 1 clear.
    ExpectedAccesses expected(0x30);
    EXPECT_EQ(thirdPass, expected.of({Tone(D800), Tone(D1010), Tone(D1200), Tone(D800),
                                      Tone(D1010), Tone(D1200), Off, Off}));
}

TEST(TimerChipSequence, StartDuringPlaybackGoesOnFromSlotOneOnTheRunningPeriod)
{
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    test::startOnSpeaker(f, {"ABCABC__", "800", "1010", "1200", "2"});
    f.advanceMs(250 + 2 * 125 + 50); // ticks for slots 1 to 3 have run
    ASSERT_EQ(f.pattern().slotInPass, 3);
    const std::size_t before = f.ports.accesses.size();

    // This start comes at 550 ms, while the next tick is due at 625 ms. Were the period restarted,
    // only seven ticks would fit into the time advanced below, and the eighth slot would be
    // missing.
    test::startOnSpeaker(f, {"CBA_____", "800", "1010", "1200", "1"});
    ASSERT_TRUE(f.dialogs.shown.empty());
    f.advanceMs(75); // the running period's next tick: slot 1 of the new pattern
    f.advanceMs(125 * 7);

    const std::vector<Access> made(f.ports.accesses.begin() + static_cast<long>(before),
                                   f.ports.accesses.end());
    ExpectedAccesses expected(0x33);
    // Five rests and the closing Off make the six Offs. The port starts at 0x33 because slot 3 of
    // the old pattern was sounding.
    EXPECT_EQ(made, expected.of({Tone(D1200), Tone(D1010), Tone(D800), Off, Off, Off, Off, Off, Off}))
       ;
    EXPECT_FALSE(f.timerChipPlayer().slotTimer().isEnabled());
}

TEST(TimerChipSequence, RefusedStartDuringPlaybackSilencesAZeroDivisorInsteadOfDividing)
{
    ShellFixture f(SpeakerAccess::TimerChipPorts);
    test::startOnSpeaker(f, {"ABCABC__", "800", "1010", "1200", "2"});
    f.advanceMs(250 + 125 + 50); // slots 1 and 2 have sounded
    const std::size_t before = f.ports.accesses.size();

    // 65536 Hz is refused, but slots 1 and 4 take it; its low 16 bits are 0.
    test::startOnSpeaker(f, {"ABCABC__", "65536", "1010", "1200", "2"});
    ASSERT_FALSE(f.dialogs.shown.empty());
    ASSERT_TRUE(f.timerChipPlayer().slotTimer().isEnabled());
    // Four ticks, at 500, 625, 750 and 875 ms. The refused start has set the position back to slot
    // 1 but left this timer running, so they play slots 1 to 4 of the new entries.
    f.advanceMs(75 + 125 * 3);

    const std::vector<Access> made(f.ports.accesses.begin() + static_cast<long>(before),
                                   f.ports.accesses.end());
    ExpectedAccesses expected(0x33);
    EXPECT_EQ(made, expected.of({Off, Tone(D1010), Tone(D1200), Off}));
}

struct ExitCase {
    SpeakerAccess family;
    bool switchesOff;
};

class SpeakerExitTest : public ::testing::TestWithParam<ExitCase> {
protected:
    // A tone left sounding by a playback that has not ended yet.
    void soundATone(ShellFixture& f)
    {
        f.timerChipPlayer().speakerTone(800);
        // Drops the accesses of the tone itself, so that a test sees only what the exit or the
        // button adds.
        f.ports.accesses.clear();
    }
    std::vector<Access> offAccesses() const
    {
        return {{true, 0x43, 0xB6}, {false, 0x61, 0x33}, {true, 0x61, 0x30}};
    }
};

TEST_P(SpeakerExitTest, BeendenSwitchesTheSpeakerOffOnThe9xFamilyOnly)
{
    ShellFixture f(GetParam().family);
    soundATone(f);
    f.choose(MenuCommand::Quit);
    EXPECT_TRUE(f.app.isTerminated());
    // On the other family the list must be empty, so not even a read of the port is allowed.
    EXPECT_EQ(f.ports.accesses, GetParam().switchesOff ? offAccesses() : std::vector<Access>{});
}

TEST_P(SpeakerExitTest, ClosingTheWindowSwitchesTheSpeakerOffOnThe9xFamilyOnly)
{
    ShellFixture f(GetParam().family);
    soundATone(f);
    f.controller.closing();
    EXPECT_TRUE(f.app.isTerminated());
    EXPECT_EQ(f.ports.accesses, GetParam().switchesOff ? offAccesses() : std::vector<Access>{});
}

TEST_P(SpeakerExitTest, SpeakerOffButtonSwitchesTheSpeakerOffOnEveryFamily)
{
    ShellFixture f(GetParam().family);
    soundATone(f);
    f.controller.speakerOffPressed();
    // Unlike the two exits, the button has no family condition, so both parameters expect the same
    // three accesses.
    EXPECT_EQ(f.ports.accesses, offAccesses());
}

INSTANTIATE_TEST_SUITE_P(Families, SpeakerExitTest,
                         ::testing::Values(ExitCase{SpeakerAccess::TimerChipPorts, true},
                                           ExitCase{SpeakerAccess::BeepService, false}),
                         [](const auto& info) { return "Family" + std::to_string(static_cast<int>(info.param.family)); });

} // namespace
} // namespace tonkel
