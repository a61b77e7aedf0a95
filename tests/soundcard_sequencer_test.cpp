#include "soundcard/sine_synth.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

constexpr int A = 800;
constexpr int B = 1010;
constexpr int C = 1200;

// A stretch of sound: one frequency heard without a break.
struct Segment {
    Microseconds from;
    Microseconds to; // when its last frame was heard
    int freq;
};

// Reads back what the virtual device played as tones. Frame k of the
// recording is sample k of the stream (the device hears every frame once, in
// order), so each buffer of 256 frames names the frequency it was filled with.
std::vector<Segment> timeline(const std::vector<VirtualWaveOutput::Frame>& heard)
{
    std::vector<Segment> segments;
    for (std::size_t first = 0; first < heard.size(); first += 256) {
        const std::size_t end = std::min(heard.size(), first + 256);
        int freq = -1;
        for (int candidate : {0, A, B, C}) {
            bool all = true;
            for (std::size_t k = first; k < end && all; ++k)
                all = heard[k].sample == sineSample(static_cast<std::int32_t>(k), 11025, candidate);
            if (all) {
                freq = candidate;
                break;
            }
        }
        for (std::size_t k = first; k < end; ++k) {
            // A break of more than a frame's time is a pause.
            const bool joins = !segments.empty() && segments.back().freq == freq &&
                               heard[k].at - segments.back().to <= 100us;
            if (joins)
                segments.back().to = heard[k].at;
            else
                segments.push_back({heard[k].at, heard[k].at, freq});
        }
    }
    return segments;
}

std::vector<Segment> tonesOnly(const std::vector<Segment>& segments)
{
    std::vector<Segment> tones;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(tones),
                 [](const Segment& s) { return s.freq != 0; });
    return tones;
}

Microseconds at(Ms ms) { return Microseconds(ms); }

class SoundCardTest : public ::testing::Test {
protected:
    SoundCardTest()
    {
        f.enter(MainControl::ToneAEntry, std::to_string(A));
        f.enter(MainControl::ToneBEntry, std::to_string(B));
        f.enter(MainControl::ToneCEntry, std::to_string(C));
    }

    // Starts the program and lets the stream play silence for a while, as
    // a user would find it; returns the time of the press.
    Microseconds startAfterLaunch(const std::string& pattern, int passes)
    {
        f.advanceMs(500);
        return start(pattern, passes);
    }

    Microseconds start(const std::string& pattern, int passes)
    {
        f.enter(MainControl::PatternEntry, pattern);
        f.enter(MainControl::PassesEntry, std::to_string(passes));
        f.pressStart();
        return f.clock.now();
    }

    ShellFixture f;
};

TEST_F(SoundCardTest, StreamStartsTenMillisecondsAfterLaunchAndPlaysSilence)
{
    f.advanceMs(9);
    EXPECT_FALSE(f.audio->isActive());
    f.advanceMs(1);
    EXPECT_TRUE(f.audio->isActive());
    EXPECT_FALSE(f.soundCardPlayer().streamStartTimer().isEnabled());
    EXPECT_EQ(f.waveOutput().filledCount(), 4);

    f.advanceMs(1000);
    ASSERT_FALSE(f.audio->heard().empty());
    EXPECT_EQ(f.audio->heard().front().at, at(10ms));
    EXPECT_TRUE(std::all_of(f.audio->heard().begin(), f.audio->heard().end(),
                            [](const auto& frame) { return frame.sample == 0; }));
    // Frames go out in real time: one second holds 11025 of them (the
    // device records a buffer once it has finished or paused).
    EXPECT_NEAR(static_cast<double>(f.audio->heard().size()), 11025.0, 256.0);
    EXPECT_TRUE(f.dialogs.shown.empty());
}

// What is current after each tick, with the Start at time 0: tick k of pass
// p comes at (p - 1) * 1000 + k * 125 ms.
TEST_F(SoundCardTest, EachTickSelectsTheNextSlotAndTheLastPassEndsOnItsEighthTick)
{
    const Microseconds t0 = startAfterLaunch("ABC_ACAB", 2);
    const std::int32_t slotFreq[9] = {0, A, B, C, 0, A, C, A, B};

    struct Row {
        int ms;
        int slotCounter;
        int cycleCounter;
        int currentFreq;
        bool running;
    };
    // Just before each tick the state of the previous one holds.
    std::vector<Row> rows = {{124, 0, 0, 0, true}};
    for (int pass = 1; pass <= 2; ++pass) {
        for (int k = 1; k <= 8; ++k) {
            const int tick = (pass - 1) * 1000 + k * 125;
            Row before = rows.back();
            before.ms = tick - 1;
            rows.push_back(before);
            rows.push_back({tick, k % 8, pass - 1 + (k == 8 ? 1 : 0), slotFreq[k], !(pass == 2 && k == 8)});
        }
    }
    rows.push_back({2500, 0, 2, B, false});

    for (const Row& row : rows) {
        f.clock.advanceTo(t0 + at(Ms(row.ms)));
        SCOPED_TRACE(testing::Message() << "at " << row.ms << " ms");
        EXPECT_EQ(f.pattern().slotInPass, row.slotCounter);
        EXPECT_EQ(f.pattern().passesCounted, row.cycleCounter);
        EXPECT_EQ(f.pattern().soundingFrequency, row.currentFreq);
        EXPECT_EQ(f.soundCardPlayer().slotTimer().isEnabled(), row.running);
        EXPECT_EQ(f.waveOutput().isPaused(), !row.running);
    }
}

TEST_F(SoundCardTest, SlotOneIsFirstHeardAbout200MsAfterTheFirstStart)
{
    const Microseconds t0 = startAfterLaunch("ABCABC__", 1);
    f.advanceMs(2000);
    const auto tones = tonesOnly(timeline(f.audio->heard()));
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.front().freq, A);
    EXPECT_GE(tones.front().from, t0 + at(195ms));
    EXPECT_LE(tones.front().from, t0 + at(218ms));
    // Each slot sounds for its 125 ms, give or take the buffer grid.
    const int expected[] = {A, B, C, A, B, C};
    ASSERT_GE(tones.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tones[i].freq, expected[i]);
        EXPECT_NEAR(static_cast<double>((tones[i + 1].from - tones[i].from).count()), 125000.0, 23300.0);
    }
}

// Slot 8 of the last pass is selected and the stream paused in the same
// tick: slot 7 is cut by what is still queued, slot 8 never sounds, and the
// queued rest of slot 7 is the first thing the next Start plays.
TEST_F(SoundCardTest, EndOfRunCutsSlotSevenDropsSlotEightAndKeepsTheRestForTheNextStart)
{
    const Microseconds t0 = startAfterLaunch("AAAAAABC", 1);
    f.advanceMs(2000);
    const auto firstRun = tonesOnly(timeline(f.audio->heard()));
    ASSERT_EQ(firstRun.size(), 2u);
    EXPECT_EQ(firstRun[0].freq, A);
    EXPECT_EQ(firstRun[1].freq, B);
    // isPaused at once on the tick at 1000 ms.
    EXPECT_LE(firstRun[1].to, t0 + at(1000ms));
    EXPECT_GE(firstRun[1].to, t0 + at(1000ms) - 100us);
    const auto slotSeven = firstRun[1].to - firstRun[1].from;
    EXPECT_LT(slotSeven, at(60ms));
    EXPECT_GT(slotSeven, at(30ms));
    EXPECT_TRUE(f.audio->isActive());
    EXPECT_GE(f.audio->queuedBuffers(), 3);

    const std::size_t heardBefore = f.audio->heard().size();
    const Microseconds t1 = start("AAAAAABC", 1);
    EXPECT_EQ(f.audio->heard().size(), heardBefore) << "nothing is heard while paused";
    f.advanceMs(2000);
    const auto all = timeline(f.audio->heard());
    std::vector<Segment> secondRun;
    std::copy_if(all.begin(), all.end(), std::back_inserter(secondRun),
                 [&](const Segment& s) { return s.from >= t1; });
    ASSERT_GE(secondRun.size(), 3u);
    EXPECT_EQ(secondRun[0].freq, B);
    EXPECT_EQ(secondRun[0].from, t1);
    const auto remainder = secondRun[0].to - secondRun[0].from;
    EXPECT_GE(remainder, at(69ms));
    EXPECT_LE(remainder, at(93ms));
    // Together the two parts make up the whole of slot 7 as filled.
    EXPECT_NEAR(static_cast<double>((remainder + slotSeven).count()), 125000.0, 23300.0);
    EXPECT_EQ(secondRun[1].freq, 0);
    EXPECT_EQ(secondRun[2].freq, A);
    EXPECT_GE(secondRun[2].from, t1 + at(195ms));
    EXPECT_LE(secondRun[2].from, t1 + at(218ms));
    for (const Segment& s : tonesOnly(all))
        EXPECT_NE(s.freq, C) << "slot 8 of a last pass sounded";
}

// A device reports a finished buffer some time after it has played it. When
// the tick that ends the run falls between a buffer's end and its notice,
// that buffer must not be filled with slot 8: the next Start would play it.
// Every phase of the buffer cycle against the tick, for several delays.
class EndOfRunNoticeTest : public ::testing::TestWithParam<int> {};

TEST_P(EndOfRunNoticeTest, SlotEightOfTheLastPassIsNeverHeard)
{
    const auto noticeDelay = Microseconds(GetParam());
    for (int phaseMs = 0; phaseMs < 24; phaseMs += 2) {
        SCOPED_TRACE(testing::Message() << "Start " << phaseMs << " ms into the buffer cycle");
        ShellFixture f;
        f.audio->setNoticeDelay(noticeDelay);
        f.enter(MainControl::ToneAEntry, std::to_string(A));
        f.enter(MainControl::ToneBEntry, std::to_string(B));
        f.enter(MainControl::ToneCEntry, std::to_string(C));
        f.enter(MainControl::PatternEntry, "AAAAAABC");
        f.enter(MainControl::PassesEntry, "1");
        f.advanceMs(500 + phaseMs);
        f.pressStart();
        f.advanceMs(1500);
        ASSERT_TRUE(f.waveOutput().isPaused());
        const Microseconds t1 = f.clock.now();
        f.pressStart();
        f.advanceMs(1500);

        const auto all = timeline(f.audio->heard());
        for (const Segment& s : all)
            ASSERT_NE(s.freq, C) << "slot 8 of a last pass sounded";
        // The second Start plays what stayed queued of slot 7, then silence
        // filled after it, then its own first slot.
        std::vector<Segment> secondRun;
        std::copy_if(all.begin(), all.end(), std::back_inserter(secondRun),
                     [&](const Segment& s) { return s.to >= t1; });
        ASSERT_GE(secondRun.size(), 3u);
        EXPECT_EQ(secondRun[0].freq, B);
        EXPECT_EQ(secondRun[1].freq, 0);
        EXPECT_EQ(secondRun[2].freq, A);
    }
}

INSTANTIATE_TEST_SUITE_P(SoundCard, EndOfRunNoticeTest, ::testing::Values(0, 1000, 5000, 12000, 22000),
                         [](const auto& info) { return "NoticeAfter" + std::to_string(info.param) + "us"; });

TEST_F(SoundCardTest, RepeatCountZeroEndsOnTheFirstTickAndNothingIsHeard)
{
    const Microseconds t0 = startAfterLaunch("ABCABC__", 0);
    f.clock.advanceTo(t0 + at(125ms));
    EXPECT_EQ(f.pattern().slotInPass, 1);
    EXPECT_EQ(f.pattern().soundingFrequency, A);
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_TRUE(f.waveOutput().isPaused());
    f.advanceMs(2000);
    EXPECT_TRUE(tonesOnly(timeline(f.audio->heard())).empty());
}

TEST_F(SoundCardTest, NegativeRepeatCountRepeatsUntilAStartGivesACount)
{
    const Microseconds t0 = startAfterLaunch("AB______", -1);
    f.clock.advanceTo(t0 + at(10s));
    EXPECT_TRUE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.pattern().passesCounted, 10);
    EXPECT_FALSE(f.waveOutput().isPaused());
    const auto tones = tonesOnly(timeline(f.audio->heard()));
    EXPECT_EQ(std::count_if(tones.begin(), tones.end(), [](const Segment& s) { return s.freq == A; }), 10);

    const Microseconds t1 = start("AB______", 1);
    f.clock.advanceTo(t1 + at(2s));
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.pattern().passesCounted, 1);
}

TEST_F(SoundCardTest, StartDuringARunKeepsTheTimersPeriod)
{
    const Microseconds t0 = startAfterLaunch("ABCABC__", 5);
    f.clock.advanceTo(t0 + at(300ms));
    ASSERT_EQ(f.pattern().slotInPass, 2);
    start("CBACBA__", 5);
    EXPECT_EQ(f.pattern().slotInPass, 0);
    EXPECT_EQ(f.pattern().soundingFrequency, 0);
    f.clock.advanceTo(t0 + at(374ms));
    EXPECT_EQ(f.pattern().slotInPass, 0);
    f.clock.advanceTo(t0 + at(375ms));
    EXPECT_EQ(f.pattern().slotInPass, 1);
    EXPECT_EQ(f.pattern().soundingFrequency, C);
}

TEST_F(SoundCardTest, RestSlotsGiveBuffersOfZeros)
{
    const Microseconds t0 = startAfterLaunch("A_A_A_A_", 1);
    f.advanceMs(1500);
    const auto segments = timeline(f.audio->heard());
    std::vector<Segment> afterStart;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(afterStart),
                 [&](const Segment& s) { return s.to > t0; });
    ASSERT_GE(afterStart.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(afterStart[i].freq, i % 2 == 0 ? 0 : A) << "segment " << i;
    for (const Segment& s : segments)
        EXPECT_NE(s.freq, -1) << "a buffer that is neither tone nor silence";
}

struct LimitCase {
    const char* bufferEdit;
    std::int32_t bufferLimit;
    std::int32_t filledAtStart;
};

class BufferLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The hidden entry is read once, leniently, when the stream starts; a
// positive limit keeps that many buffers in play at most.
TEST_P(BufferLimitTest, LimitsTheBuffersInPlay)
{
    const LimitCase& c = GetParam();
    ShellFixture f;
    f.enter(MainControl::QueueLimitEntry, std::string(c.bufferEdit));
    f.advanceMs(10);
    EXPECT_EQ(f.soundCardPlayer().queueLimit(), c.bufferLimit);
    EXPECT_TRUE(f.dialogs.shown.empty());
    ASSERT_TRUE(f.audio->isActive());
    EXPECT_EQ(f.waveOutput().filledCount(), c.filledAtStart);
    EXPECT_EQ(f.waveOutput().pendingCount(), c.filledAtStart);

    f.pattern().soundingFrequency = A;
    int maxPending = 0;
    for (int i = 0; i < 200; ++i) {
        f.advanceMs(5);
        maxPending = std::max(maxPending, f.waveOutput().pendingCount());
    }
    EXPECT_EQ(maxPending, c.filledAtStart);
    // The buffers left in play still stream without a gap.
    const auto& heard = f.audio->heard();
    ASSERT_GT(heard.size(), 10000u);
    for (std::size_t k = 1; k < heard.size(); ++k)
        ASSERT_LE(heard[k].at - heard[k - 1].at, 100us) << "gap after frame " << k;
}

INSTANTIATE_TEST_SUITE_P(SoundCard, BufferLimitTest,
                         ::testing::Values(LimitCase{"0", 0, 4}, LimitCase{"-3", -3, 4},
                                           LimitCase{"abc", 0, 4}, LimitCase{"2", 2, 2},
                                           LimitCase{" 1x", 1, 1}, LimitCase{"$3", 3, 3}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SoundCardFailure, AFailedStreamIsReportedOnceAndStartsStillRunTheSequencer)
{
    ShellFixture f;
    f.audio->failOpen("Gerät belegt");
    f.advanceMs(10);
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].kind, RecordingDialogs::Kind::Message);
    EXPECT_EQ(f.dialogs.shown[0].text, "Audio Out failed because: \rGerät belegt");
    EXPECT_FALSE(f.soundCardPlayer().streamStartTimer().isEnabled());

    f.enter(MainControl::PatternEntry, "ABCABCAB");
    f.enter(MainControl::PassesEntry, "1");
    f.pressStart();
    f.advanceMs(875);
    EXPECT_EQ(f.pattern().slotInPass, 7);
    EXPECT_EQ(f.pattern().soundingFrequency, 800);
    f.advanceMs(2000);
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_EQ(f.pattern().passesCounted, 1);
    EXPECT_TRUE(f.waveOutput().isPaused());
    EXPECT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_TRUE(f.audio->heard().empty());
}

TEST(SoundCardFailure, ADeviceThatVanishesEndsTheStreamAndTheProgramGoesOn)
{
    ShellFixture f;
    f.advanceMs(500);
    f.enter(MainControl::PatternEntry, "ABCABCAB");
    f.pressStart();
    f.advanceMs(300);
    f.audio->disappear("Gerät entfernt");
    const std::size_t heard = f.audio->heard().size();
    const std::int32_t filled = f.waveOutput().filledCount();
    f.advanceMs(6000);
    EXPECT_FALSE(f.audio->isActive());
    EXPECT_EQ(f.audio->heard().size(), heard);
    EXPECT_EQ(f.waveOutput().filledCount(), filled);
    EXPECT_EQ(f.pattern().passesCounted, 5);
    EXPECT_FALSE(f.soundCardPlayer().slotTimer().isEnabled());
    EXPECT_TRUE(f.dialogs.shown.empty()) << "only a failed start is reported";
}

} // namespace
} // namespace tonkel::test
