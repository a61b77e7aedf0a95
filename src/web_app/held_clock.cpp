/*
 * Wraps the timers of another clock so that their ticks can be kept back. An inner timer's tick
 * goes to HeldClock::tick, which either fires the wrapper at once or queues it in held_ and
 * requests a delivery; deliverHeldTicks later fires what is queued. held_ stores bare pointers, so
 * a timer that is restarted, stopped or destroyed is taken out through forget, and no timer may
 * outlive its HeldClock.
 */
#include "web_app/held_clock.h"

#include "web_app/waiting_calls.h"

#include <algorithm>

namespace tonkel {

class HeldClock::HeldTimer final : public ClockTimer {
public:
    HeldTimer(HeldClock& clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick))
    {
        inner_ = clock_.clock_.createTimer([this] { clock_.tick(*this); });
    }
    ~HeldTimer() override { clock_.forget(*this); }

    bool start(Microseconds interval) override
    {
        // A restarted timer begins a new period; what it held belonged to
        // the old one.
        clock_.forget(*this);
        return inner_->start(interval);
    }
    void stop() override
    {
        clock_.forget(*this);
        inner_->stop();
    }

    void fire() { tick_(); }

private:
    HeldClock& clock_;
    std::function<void()> tick_;
    std::unique_ptr<ClockTimer> inner_;
};

HeldClock::HeldClock(Clock& clock, WaitingCalls& waits, std::function<void()> postDelivery)
    : clock_(clock), waits_(waits), postDelivery_(std::move(postDelivery))
{
}

HeldClock::~HeldClock() = default;

std::unique_ptr<ClockTimer> HeldClock::createTimer(std::function<void()> tick)
{
    return std::make_unique<HeldTimer>(*this, std::move(tick));
}

void HeldClock::close()
{
    closed_ = true;
    held_.clear();
}

void HeldClock::tick(HeldTimer& timer)
{
    // Inner timers are not stopped by close, so their later ticks are dropped here.
    if (closed_)
        return;
    if (waits_.current() != WaitingCalls::Kind::Beep) {
        timer.fire();
        return;
    }
    if (std::find(held_.begin(), held_.end(), &timer) == held_.end())
        held_.push_back(&timer);
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        postDelivery_();
    }
}

void HeldClock::deliverHeldTicks()
{
    // Cleared before the loop, so that a tick held while a fired handler waits in a Beep can
    // request a new delivery.
    deliveryPosted_ = false;
    // A tick may start another Beep: what is still held then waits for the
    // next delivery.
    while (!held_.empty()) {
        if (waits_.current() == WaitingCalls::Kind::Beep) {
            if (!deliveryPosted_) {
                deliveryPosted_ = true;
                postDelivery_();
            }
            return;
        }
        HeldTimer* timer = held_.front();
        // Removed before it fires, because the handler may change held_ by stopping, restarting or
        // destroying timers, this one included.
        held_.erase(held_.begin());
        timer->fire();
    }
}

void HeldClock::forget(HeldTimer& timer)
{
    held_.erase(std::remove(held_.begin(), held_.end(), &timer), held_.end());
}

} // namespace tonkel
