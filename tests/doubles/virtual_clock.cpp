#include "doubles/virtual_clock.h"

#include <algorithm>

namespace tonkel {

class VirtualClockTimer final : public ClockTimer {
public:
    VirtualClockTimer(VirtualClock& clock, std::function<void()> tick)
        : clock_(clock), tick_(std::move(tick)) {}
    ~VirtualClockTimer() override { stop(); }

    bool start(Microseconds interval) override
    {
        stop();
        if (clock_.runningTimers_ >= clock_.timerLimit_)
            return false;
        ++clock_.runningTimers_;
        running_ = true;
        interval_ = interval;
        arm(clock_.now() + interval_);
        return true;
    }

    void stop() override
    {
        if (!running_)
            return;
        running_ = false;
        --clock_.runningTimers_;
        clock_.cancel(pending_);
    }

private:
    void arm(Microseconds due)
    {
        pending_ = clock_.callAt(due, [this, due] {
            // The next period is planned from this one's due time, before the
            // tick runs, so the tick may stop or restart the timer. Ticks
            // missed while the thread was held are not made up, as with Qt.
            Microseconds next = due + interval_;
            if (next <= clock_.now())
                next = clock_.now() + interval_;
            arm(next);
            tick_();
        });
    }

    VirtualClock& clock_;
    std::function<void()> tick_;
    Microseconds interval_{0};
    VirtualClock::EventId pending_ = 0;
    bool running_ = false;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock() = default;

std::unique_ptr<ClockTimer> VirtualClock::createTimer(std::function<void()> tick)
{
    return std::make_unique<VirtualClockTimer>(*this, std::move(tick));
}

VirtualClock::EventId VirtualClock::callAt(Microseconds when, std::function<void()> fn)
{
    if (when < now_)
        when = now_;
    const Key key{when, nextOrder_++};
    const EventId id = nextId_++;
    queue_.emplace(key, Entry{id, std::move(fn)});
    keys_.emplace(id, key);
    return id;
}

void VirtualClock::cancel(EventId id)
{
    const auto it = keys_.find(id);
    if (it == keys_.end())
        return;
    queue_.erase(it->second);
    keys_.erase(it);
}

void VirtualClock::advance(Microseconds by) { advanceTo(now_ + by); }

void VirtualClock::hold(Microseconds by) { now_ += by; }

void VirtualClock::advanceTo(Microseconds when)
{
    // A callback that itself advances the clock (a modal box in a test,
    // say) moves time on for everyone; the outer advance then carries on
    // from wherever that left it.
    while (!queue_.empty()) {
        auto first = queue_.begin();
        if (first->first.when > when)
            break;
        now_ = std::max(now_, first->first.when);
        auto fn = std::move(first->second.fn);
        keys_.erase(first->second.id);
        queue_.erase(first);
        fn();
    }
    if (when > now_)
        now_ = when;
}

} // namespace tonkel
