/*
 * Runs a timer against a clock that moves only when a test advances it, so tick times can be
 * compared exactly instead of within a tolerance. The tests on the shared fixture note the virtual
 * time of ticks and check how enabling, disabling, a new interval or a busy handler shifts them.
 * The last test takes the real clock and event loop instead, where only a minimum number of ticks
 * can be expected.
 */
#include "platform/qt/qt_clock.h"
#include "platform/qt_widgets/qt_dialogs.h"
#include "platform/timer.h"
#include "platform/toolkit_error.h"
#include "doubles/virtual_clock.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace tonkel {
namespace {

using namespace std::chrono_literals;

class TimerTest : public ::testing::Test {
protected:
    // Records the virtual time of every tick of `timer`.
    void record(Timer& timer, std::vector<Microseconds>& ticks)
    {
        // The handler keeps a reference to `ticks`, so the clock must not be advanced once that
        // vector is gone.
        timer.setOnTimer([this, &ticks] { ticks.push_back(clock.now()); });
    }
    VirtualClock clock;
};

// Time spent disabled does not count: enabled at 40 ms, the timer ticks at 40 + 125 = 165, then
// 290 and 415. The advance ends at 440, before the next tick at 540.
TEST_F(TimerTest, FirstTickComesOneIntervalAfterEnablingThenEveryInterval)
{
    Timer timer(clock, 125, false);
    std::vector<Microseconds> ticks;
    record(timer, ticks);
    clock.advance(40ms);
    timer.setEnabled(true);
    clock.advance(400ms);
    EXPECT_EQ(ticks, (std::vector<Microseconds>{165ms, 290ms, 415ms}));
}

// If the second enabling restarted the period, the only tick by 300 ms would come at 225.
TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsRunningPeriod)
{
    Timer timer(clock, 125, true);
    std::vector<Microseconds> ticks;
    record(timer, ticks);
    clock.advance(100ms);
    timer.setEnabled(true);
    clock.advance(200ms);
    EXPECT_EQ(ticks, (std::vector<Microseconds>{125ms, 250ms}));
}

// The period begun at 0 is dropped at 100 ms, so the tick comes at 225 and the next, at 350, lies
// past the end.
TEST_F(TimerTest, DisablingAndEnablingAgainStartsANewPeriod)
{
    Timer timer(clock, 125, true);
    std::vector<Microseconds> ticks;
    record(timer, ticks);
    clock.advance(100ms);
    timer.setEnabled(false);
    timer.setEnabled(true);
    clock.advance(200ms);
    EXPECT_EQ(ticks, (std::vector<Microseconds>{225ms}));
}

TEST_F(TimerTest, AHandlerThatDisablesItsTimerGetsNoFurtherTick)
{
    Timer timer(clock, 10, true);
    int ticks = 0;
    timer.setOnTimer([&] {
        ++ticks;
        timer.setEnabled(false);
    });
    clock.advance(1s);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.isEnabled());
}

// The new period counts from the change at 100 ms. The tick at 200 falls exactly on the end of the
// advance and still runs.
TEST_F(TimerTest, ANewIntervalOnARunningTimerRestartsItsPeriod)
{
    Timer timer(clock, 125, true);
    std::vector<Microseconds> ticks;
    record(timer, ticks);
    clock.advance(100ms);
    timer.setInterval(50);
    clock.advance(100ms);
    EXPECT_EQ(ticks, (std::vector<Microseconds>{150ms, 200ms}));
}

// Starting order decides, not construction order, and it holds again in the second round at 250
// ms.
TEST_F(TimerTest, TimersDueAtTheSameTimeTickInTheOrderTheyWereStarted)
{
    Timer first(clock, 125, false);
    Timer second(clock, 125, false);
    std::vector<int> order;
    first.setOnTimer([&] { order.push_back(1); });
    second.setOnTimer([&] { order.push_back(2); });
    second.setEnabled(true);
    first.setEnabled(true);
    clock.advance(250ms);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2, 1}));
}

// The hold lasts from 125 to 525 ms, so the ticks due at 250, 375 and 500 shrink to a single one
// at 525. Later ticks count from that late one: 650, not 625.
TEST_F(TimerTest, ATickHeldUpByABusyThreadComesLateAndMissedTicksAreNotMadeUp)
{
    Timer timer(clock, 125, true);
    std::vector<Microseconds> ticks;
    timer.setOnTimer([&] {
        ticks.push_back(clock.now());
        if (ticks.size() == 1)
            clock.hold(400ms); // a handler that keeps the thread busy
    });
    clock.advance(1s);
    EXPECT_EQ(ticks, (std::vector<Microseconds>{125ms, 525ms, 650ms, 775ms, 900ms}));
}

TEST_F(TimerTest, NoTimerLeftRaisesTheErrorAndLeavesTheTimerDisabled)
{
    Timer timer(clock, 125, false);
    timer.setOnTimer([] {});
    clock.setTimerLimit(0);
    try {
        timer.setEnabled(true);
        FAIL() << "enabled without a timer";
    } catch (const OutOfResources& error) {
        EXPECT_EQ(error.message(), "Nicht genügend Timer verfügbar");
    }
    // Had the failed start left the timer marked as enabled, the later enabling would count as no
    // change.
    EXPECT_FALSE(timer.isEnabled());
    clock.setTimerLimit(1);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
}

// The real clock in the real event loop: a modal box runs a nested loop in
// which the timers go on ticking. The box is closed by the third tick.
TEST(RealTimerTest, AModalBoxLetsTicksRun)
{
    QtClock clock;
    Timer timer(clock, 10, false);
    int ticks = 0;
    timer.setOnTimer([&] {
        if (++ticks == 3) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        }
    });
    // Must precede showMessage, which does not return until the box is closed.
    timer.setEnabled(true);
    // A safety net, so that a broken loop fails instead of hanging.
    QTimer::singleShot(10000, [] {
        if (auto* box = QApplication::activeModalWidget())
            box->close();
    });
    QtDialogs dialogs;
    dialogs.showMessage("Hinweis");
    EXPECT_GE(ticks, 3);
}

} // namespace
} // namespace tonkel
