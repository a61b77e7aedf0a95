// The page's waiting calls under a real Asyncify suspension in node: while a
// box or a Beep waits, the page calls into the module again (a timer tick, a
// second box, a Beep), as timers and the stream's fills do in the browser.
// Those calls must run (or be deferred) without a second suspension, and
// everything deferred must come once, in order, after the wait under way.
#include "doubles/virtual_clock.h"
#include "web_app/held_clock.h"
#include "web_app/waiting_calls.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tonkel::HeldClock;
using tonkel::Microseconds;
using tonkel::VirtualClock;
using tonkel::WaitingCalls;
using Kind = WaitingCalls::Kind;

// Each fixture's state, reached by the nested calls from the page's side.
struct Scene {
    WaitingCalls waits;
    VirtualClock pageClock;
    std::vector<std::string> log;
    int deliveriesPosted = 0;
    HeldClock clock{pageClock, waits, [this] { ++deliveriesPosted; }};
};
Scene* scene = nullptr;

// Suspends for real: the page's side makes the nested calls named in
// `calls` (one letter each) from a later task, then wakes the module.
EM_ASYNC_JS(void, suspendWhilePageCalls, (const char* calls), {
    const letters = UTF8ToString(calls);
    await new Promise((resolve) => setTimeout(resolve, 1));
    for (const letter of letters) {
        if (letter === "t")
            Module._test_nested_tick();
        else if (letter === "b")
            Module._test_nested_box();
        else if (letter === "p")
            Module._test_nested_beep();
    }
    await new Promise((resolve) => setTimeout(resolve, 1));
});

void waitFor(const std::string& name, const char* nestedCalls)
{
    scene->log.push_back(name + " open");
    suspendWhilePageCalls(nestedCalls);
    scene->log.push_back(name + " closed");
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void test_nested_tick()
{
    scene->log.push_back("tick call");
    scene->pageClock.advance(Microseconds(250000));
}

EMSCRIPTEN_KEEPALIVE void test_nested_box()
{
    const bool now = scene->waits.run(Kind::Box, [] { waitFor("second box", ""); });
    scene->log.push_back(now ? "second box ran at once" : "second box deferred");
}

EMSCRIPTEN_KEEPALIVE void test_nested_beep()
{
    const bool now = scene->waits.run(Kind::Beep, [] { waitFor("beep", "t"); });
    scene->log.push_back(now ? "beep ran at once" : "beep deferred");
}

} // extern "C"

namespace {

class WaitingCallsTest : public ::testing::Test {
protected:
    void SetUp() override { scene = &scene_; }
    void TearDown() override { scene = nullptr; }

    // A 125 ms timer whose ticks go into the log.
    std::unique_ptr<tonkel::ClockTimer> slotTimer()
    {
        auto timer = scene_.clock.createTimer([this] { scene_.log.push_back("slot tick"); });
        timer->start(Microseconds(125000));
        return timer;
    }

    Scene scene_;
};

TEST_F(WaitingCallsTest, CallsDuringABoxRunNowAndWaitsAskedMeanwhileFollowInOrder)
{
    auto timer = slotTimer();
    std::vector<bool> held;
    scene_.waits.onHeldChanged = [&held](bool isHeld) { held.push_back(isHeld); };

    const bool ran = scene_.waits.run(Kind::Box, [] { waitFor("first box", "tbp"); });

    EXPECT_TRUE(ran);
    const std::vector<std::string> expected{
        "first box open",
        // A box does not hold the clock: both ticks of 250 ms come now.
        "tick call", "slot tick", "slot tick",
        "second box deferred", "beep deferred",
        "first box closed",
        "second box open", "second box closed",
        // The Beep holds the tick that comes while it sounds.
        "beep open", "tick call", "beep closed",
    };
    EXPECT_EQ(scene_.log, expected);
    EXPECT_EQ(held, (std::vector<bool>{true, false}));
    EXPECT_EQ(scene_.waits.current(), Kind::None);
    EXPECT_EQ(scene_.deliveriesPosted, 1);

    scene_.log.clear();
    scene_.clock.deliverHeldTicks();
    EXPECT_EQ(scene_.log, (std::vector<std::string>{"slot tick"}));
}

TEST_F(WaitingCallsTest, TicksDuringABeepAreHeldOnceEachAndComeAfterIt)
{
    auto timer = slotTimer();
    auto otherTicks = 0;
    auto other = scene_.clock.createTimer([&otherTicks] { ++otherTicks; });
    other->start(Microseconds(100000));

    scene_.waits.run(Kind::Beep, [] { waitFor("beep", "tt"); });

    // Four slot ticks and five of the other fell due; each timer holds one.
    EXPECT_EQ(scene_.log, (std::vector<std::string>{"beep open", "tick call", "tick call", "beep closed"}));
    EXPECT_EQ(otherTicks, 0);
    EXPECT_EQ(scene_.deliveriesPosted, 1);

    scene_.clock.deliverHeldTicks();
    EXPECT_EQ(otherTicks, 1);
    EXPECT_EQ(scene_.log.back(), "slot tick");
    EXPECT_EQ(std::count(scene_.log.begin(), scene_.log.end(), "slot tick"), 1);

    // Past the Beep the timers tick as before.
    scene_.pageClock.advance(Microseconds(125000));
    EXPECT_EQ(std::count(scene_.log.begin(), scene_.log.end(), "slot tick"), 2);
}

TEST_F(WaitingCallsTest, AStoppedTimerLosesWhatItHeld)
{
    auto timer = slotTimer();
    scene_.waits.run(Kind::Beep, [] { waitFor("beep", "t"); });
    timer->stop();
    scene_.clock.deliverHeldTicks();
    EXPECT_EQ(std::count(scene_.log.begin(), scene_.log.end(), "slot tick"), 0);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // main() itself is suspended and resumed: its result reaches node only
    // through exit().
    std::exit(RUN_ALL_TESTS());
}
