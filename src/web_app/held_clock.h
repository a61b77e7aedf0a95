#pragma once

#include "platform/clock.h"

#include <functional>
#include <memory>
#include <vector>

namespace tonkel {

class WaitingCalls;

// The page's clock as the program sees it: the timers of the clock it wraps,
// except that a tick that comes while the module waits in a Beep is held, as
// a desktop's blocked thread holds its timer messages. Each timer holds at
// most one tick (a timer message is not queued twice), and the held ticks
// come, in the order they were held, when the page hands them on
// (deliverHeldTicks) after the Beep.
class HeldClock final : public Clock {
public:
    // `postDelivery` asks the page to call deliverHeldTicks once the held
    // input may go on; it is asked once for each series of held ticks.
    HeldClock(Clock& clock, WaitingCalls& waits, std::function<void()> postDelivery);
    ~HeldClock() override;

    Microseconds now() const override { return clock_.now(); }
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;

    void deliverHeldTicks();
    // The program has ended: no tick comes any more.
    void close();

private:
    class HeldTimer;
    void tick(HeldTimer& timer);
    void forget(HeldTimer& timer);

    Clock& clock_;
    WaitingCalls& waits_;
    std::function<void()> postDelivery_;
    std::vector<HeldTimer*> held_;
    bool deliveryPosted_ = false;
    bool closed_ = false;
};

} // namespace tonkel
