/*
 * Checks how the eight slots of a pattern merge into runs of equal frequency and how a start on
 * the speaker plays those runs as beeps. One table of cases serves two tests: the first calls
 * buildRunTable directly, the second goes through the shell fixture, whose clock is advanced by
 * hand and whose beeper records its calls. Both compare the result slot by slot with the same
 * expected rows. The remaining tests vary the pass count and the speaker access, and check that a
 * refused start stays silent.
 */
#include "speaker/run_merge.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tonkel {
namespace {

using test::ShellFixture;
using test::RecordingBeeper;
using Call = RecordingBeeper::Call;
using Row = std::array<std::int32_t, 8>;

// Marks a slot that begins no run. Its duration is 0 in every row below.
constexpr std::int32_t U = UnsetSlot;

// A run is stored at the slot where it begins, and the slots it takes in after that hold U and 0.
// beepsPerPass lists the same runs in order with those gaps left out.
struct RunCase {
    const char* name;
    const char* pattern;
    std::int32_t a, b, c;
    Row runFreq;
    Row runDuration;
    std::vector<Call> beepsPerPass;
};

// Each slot lasts 125 ms, so the durations of every row add up to 1000. Merging compares
// frequencies, not letters: with A and B both 900, ABBCAB__ gives 900 for 3 * 125 = 375 ms at slot
// 1, 1200 for 125 at slot 4, 900 for 250 at slot 5 and the rests for 250 at slot 7. Rests are 0 in
// the slots but 20000 in the runs. The last test takes the first row by its index, so that row
// must stay first.
const RunCase runCases[] = {
    {"ThreeToneDefaults", "ABCABC__", 800, 1010, 1200,
     {800, 1010, 1200, 800, 1010, 1200, 20000, U},
     {125, 125, 125, 125, 125, 125, 250, 0},
     {{800, 125}, {1010, 125}, {1200, 125}, {800, 125}, {1010, 125}, {1200, 125}, {20000, 250}}},
    {"TwoToneDefaults", "AABBAABB", 800, 1010, 1200,
     {800, U, 1010, U, 800, U, 1010, U},
     {250, 0, 250, 0, 250, 0, 250, 0},
     {{800, 250}, {1010, 250}, {800, 250}, {1010, 250}}},
    {"AllEqual", "CCCCCCCC", 800, 1010, 1200,
     {1200, U, U, U, U, U, U, U},
     {1000, 0, 0, 0, 0, 0, 0, 0},
     {{1200, 1000}}},
    {"AllRests", "________", 800, 1010, 1200,
     {20000, U, U, U, U, U, U, U},
     {1000, 0, 0, 0, 0, 0, 0, 0},
     {{20000, 1000}}},
    {"ToneAndRestAlternate", "A_A_A_A_", 800, 1010, 1200,
     {800, 20000, 800, 20000, 800, 20000, 800, 20000},
     {125, 125, 125, 125, 125, 125, 125, 125},
     {{800, 125}, {20000, 125}, {800, 125}, {20000, 125},
      {800, 125}, {20000, 125}, {800, 125}, {20000, 125}}},
    {"LettersOfEqualFrequencyMerge", "ABBCAB__", 900, 900, 1200,
     {900, U, U, 1200, 900, U, 20000, U},
     {375, 0, 0, 125, 250, 0, 250, 0},
     {{900, 375}, {1200, 125}, {900, 250}, {20000, 250}}},
    {"EqualEndsStaySeparate", "ABBBBBBA", 800, 1010, 1200,
     {800, 1010, U, U, U, U, U, 800},
     {125, 750, 0, 0, 0, 0, 0, 125},
     {{800, 125}, {1010, 750}, {800, 125}}},
};

SlotArray<std::int32_t> slotsOf(const RunCase& c)
{
    // Slots count from 1 and the characters of the pattern from 0. Any character other than A, B
    // or C becomes a rest.
    SlotArray<std::int32_t> values;
    for (int i = 1; i <= 8; ++i) {
        switch (c.pattern[i - 1]) {
        case 'A': values[i] = c.a; break;
        case 'B': values[i] = c.b; break;
        case 'C': values[i] = c.c; break;
        default: values[i] = 0; break;
        }
    }
    return values;
}

SlotArray<std::int32_t> toSlots(const Row& row)
{
    SlotArray<std::int32_t> values;
    for (int i = 1; i <= 8; ++i)
        values[i] = row[static_cast<std::size_t>(i - 1)];
    return values;
}

void expectTable(const RunTable& runs, const RunCase& c)
{
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(runs.frequency[k], c.runFreq[static_cast<std::size_t>(k - 1)]) << "RunFreq " << k;
        EXPECT_EQ(runs.durationMs[k], c.runDuration[static_cast<std::size_t>(k - 1)])
            << "RunDuration " << k;
    }
    // One past the last slot, wherever the last run began: 9 for AllEqual too, whose only run
    // starts at slot 1.
    EXPECT_EQ(runs.nextRunSlot, 9);
}

class RunTableTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTableTest, MergeBuildsTheTableOverWhateverWasThere)
{
    const RunCase& c = GetParam();
    // The table starts out full of stale values, so a slot that the merge failed to write would
    // show up in the comparison. The pass count is not part of the merge and must come through
    // unchanged.
    RunTable runs;
    runs.frequency = toSlots({1, 2, 3, 4, 5, 6, 7, 8});
    runs.durationMs = toSlots({9, 9, 9, 9, 9, 9, 9, 9});
    runs.nextRunSlot = 4;
    runs.passesBegun = 17;

    buildRunTable(slotsOf(c), runs);

    expectTable(runs, c);
    EXPECT_EQ(runs.passesBegun, 17);
}

TEST_P(RunTableTest, StartOnTheSpeakerBeepsTheTableOncePerPass)
{
    const RunCase& c = GetParam();
    ShellFixture f(SpeakerAccess::BeepService);
    test::startOnSpeaker(f, {c.pattern, std::to_string(c.a), std::to_string(c.b),
                             std::to_string(c.c), "2"});
    ASSERT_TRUE(f.dialogs.shown.empty());

    // The start timer fires at 125 ms. Both passes are then played inside the single advance of 1
    // ms that reaches it.
    f.advanceMs(124);
    EXPECT_TRUE(f.beeper.calls.empty());
    f.advanceMs(1);

    std::vector<Call> expected = c.beepsPerPass;
    expected.insert(expected.end(), c.beepsPerPass.begin(), c.beepsPerPass.end());
    EXPECT_EQ(f.beeper.calls, expected);
    // Playing two passes leaves the table as it was built.
    expectTable(f.beepPlayer().runs(), c);
    EXPECT_EQ(f.beepPlayer().runs().passesBegun, 2);
    // The handler held on for both passes of 1000 ms each.
    EXPECT_EQ(f.clock.now(), std::chrono::milliseconds(125 + 2000));

    f.advanceMs(3000);
    EXPECT_EQ(f.beeper.calls.size(), expected.size()) << "Timer2 must run once per Start";
    EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled());
    EXPECT_FALSE(f.timerChipPlayer().slotTimer().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Patterns, RunTableTest, ::testing::ValuesIn(runCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BeepLoopCountTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BeepLoopCountTest, NoPassForACountOfZeroOrBelow)
{
    ShellFixture f(SpeakerAccess::BeepService);
    test::startOnSpeaker(f, {"ABCABC__", "800",
                             "1010", "1200", GetParam()});
    ASSERT_TRUE(f.dialogs.shown.empty());

    f.advanceMs(125);

    EXPECT_TRUE(f.beeper.calls.empty());
    // With no pass to play the clock stands exactly where it was advanced to; a count of 2 moves
    // it on by another 2000 ms.
    EXPECT_EQ(f.clock.now(), std::chrono::milliseconds(125)) << "the handler returns at once";
    EXPECT_EQ(f.beepPlayer().runs().passesBegun, 0);
    // Slots 7 and 8 are rests and merge into one run at slot 7.
    EXPECT_EQ(f.beepPlayer().runs().frequency[7], 20000) << "the table is built all the same";
    EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled());
    EXPECT_FALSE(f.timerChipPlayer().slotTimer().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Counts, BeepLoopCountTest,
                         ::testing::Values("0", "-1", "-2147483648"));

TEST(BeepLoop, ALargeCountGoesOnPassAfterPass)
{
    ShellFixture f(SpeakerAccess::BeepService);
    test::startOnSpeaker(f, {"AABBAABB", "800",
                             "1010", "1200", "7"});
    f.advanceMs(125);
    // Four runs in each of seven passes. Four is even, so the 800 and 1010 beeps keep alternating
    // by index across the pass boundaries.
    ASSERT_EQ(f.beeper.calls.size(), 7u * 4u);
    for (std::size_t i = 0; i < f.beeper.calls.size(); ++i)
        EXPECT_EQ(f.beeper.calls[i].frequency, i % 2 == 0 ? 800u : 1010u) << "call " << i;
    EXPECT_EQ(f.beepPlayer().runs().passesBegun, 7);
}

// The two flags exclude each other in the cases below, and both are false where the access value
// selects neither way of playing.
struct FamilyCase {
    SpeakerAccess family;
    bool beeps;
    bool timerChip;
};

class BeepStartFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(BeepStartFamilyTest, OnlyTheNtFamilyBeepsAndOnlyThe9xFamilyHandsOver)
{
    const FamilyCase& c = GetParam();
    ShellFixture f(c.family);
    test::startOnSpeaker(f, {"ABCABC__"});
    f.advanceMs(125);

    // Only the pattern is given here, so the five passes come from the default count. Each pass
    // has seven runs, since the two rests are one.
    EXPECT_EQ(f.beeper.calls.size(), c.beeps ? 5u * 7u : 0u);
    EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled());
    EXPECT_EQ(f.timerChipPlayer().slotTimer().isEnabled(), c.timerChip);
    EXPECT_EQ(f.beepPlayer().runs().durationMs[7], 250) << "every family builds the run table";
    EXPECT_EQ(f.beepPlayer().runs().passesBegun, c.beeps ? 5 : 0);
    if (!c.timerChip) {
        EXPECT_TRUE(f.ports.accesses.empty());
    }
}

// The values 0 and 3 are neither of the two named kinds of access: the table is built, but nothing
// beeps and the slot timer stays off.
INSTANTIATE_TEST_SUITE_P(Families, BeepStartFamilyTest,
                         ::testing::Values(FamilyCase{SpeakerAccess::BeepService, true, false},
                                           FamilyCase{SpeakerAccess::TimerChipPorts, false, true},
                                           FamilyCase{SpeakerAccess{0}, false, false},
                                           FamilyCase{SpeakerAccess{3}, false, false}),
                         [](const auto& info) { return "Family" + std::to_string(static_cast<int>(info.param.family)); });

TEST(BeepStartTimer, RefusedStartNeverReachesTheSpeaker)
{
    ShellFixture f(SpeakerAccess::BeepService);
    // Slots 1 and 2 are valid: had the Beep loop run over this table, it
    // would have sounded them in every pass.
    test::startOnSpeaker(f, {"ABX", "800"});
    ASSERT_FALSE(f.dialogs.shown.empty());
    EXPECT_FALSE(f.beepPlayer().startTimer().isEnabled()) << "the refusal left the Beep timer on";
    f.advanceMs(1000);
    EXPECT_TRUE(f.beeper.calls.empty()) << "the Beep loop ran for a refused Start";

    // The next Start that passes its checks plays, once.
    f.dialogs.shown.clear();
    // The refusal's dialog was cleared first, so the check below sees only what this start
    // reports.
    test::startOnSpeaker(f, {"ABCABC__", "800", "1010",
                             "1200", "1"});
    ASSERT_TRUE(f.dialogs.shown.empty());
    f.advanceMs(125);
    // The beeper's record was never cleared, so equality with one pass also shows that the refused
    // start added no call.
    EXPECT_EQ(f.beeper.calls, runCases[0].beepsPerPass);
}

} // namespace
} // namespace tonkel
