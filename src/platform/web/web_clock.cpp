/*
 * Runs periodic timers on a single wake-up time kept with the page. A started WebTimer enters
 * itself in the clock's running_ map, rearm gives the page the earliest due time, and the page
 * calls back into wake, which fires what is due and rearms. The map points at the tick stored
 * inside the timer, so the entry must go before the timer does, and the clock must outlive its
 * timers, which refer back to it.
 */
#include "platform/web/web_clock.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

EM_JS(int, tonkelWebClockAdd, (tonkel::WebClock* self), {
    return globalThis['TonkelAudio'].addClock(function() { _tonkel_web_clock_wake(self); });
});
EM_JS(void, tonkelWebClockRemove, (int id), { globalThis['TonkelAudio'].removeClock(id); });
EM_JS(double, tonkelWebClockNow, (), { return globalThis['TonkelAudio'].now(); });
EM_JS(double, tonkelWebClockTickTime, (), { return globalThis['TonkelAudio'].tickTime(); });
EM_JS(void, tonkelWebClockWakeAt, (int id, double dueUs), { globalThis['TonkelAudio'].wakeAt(id, dueUs); });

tonkel::Microseconds fromPage(double us) { return tonkel::Microseconds(static_cast<std::int64_t>(std::floor(us))); }

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tonkel_web_clock_wake(tonkel::WebClock* clock) { clock->wake(); }

namespace tonkel {

class WebClock::WebTimer final : public ClockTimer {
public:
    WebTimer(WebClock& clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick)) {}
    ~WebTimer() override { stop(); }

    bool start(Microseconds interval) override
    {
        stop();
        // A restart takes a fresh id, so a timer restarted by a tick counts as new to the wake in
        // progress.
        id_ = clock_.nextId_++;
        // At least 1 us, so that the due time moves forward at each firing.
        const Microseconds period = interval.count() > 0 ? interval : Microseconds(1);
        clock_.running_[id_] = {&tick_, clock_.now() + period, period};
        clock_.rearm();
        return true;
    }

    void stop() override
    {
        if (id_ == 0)
            return;
        clock_.running_.erase(id_);
        id_ = 0;
        clock_.rearm();
    }

private:
    WebClock& clock_;
    std::function<void()> tick_;
    // 0 means stopped; the clock hands out ids from 1.
    std::uint64_t id_ = 0;
};

WebClock::WebClock() : pageId_(tonkelWebClockAdd(this)) {}

WebClock::~WebClock() { tonkelWebClockRemove(pageId_); }

Microseconds WebClock::now() const { return fromPage(tonkelWebClockNow()); }

std::unique_ptr<ClockTimer> WebClock::createTimer(std::function<void()> tick)
{
    return std::make_unique<WebTimer>(*this, std::move(tick));
}

void WebClock::wake()
{
    const Microseconds at = fromPage(tonkelWebClockTickTime());
    // Only the timers running now; one started by a tick waits its period.
    std::vector<std::uint64_t> fired;
    // Ids only grow, so an id from here on belongs to a timer started during this wake.
    const std::uint64_t newest = nextId_;
    // Each round searches the map afresh, since a tick may erase entries, the one just found
    // included.
    for (;;) {
        auto earliest = running_.end();
        for (auto it = running_.begin(); it != running_.end(); ++it) {
            if (it->first >= newest || it->second.due > at)
                continue;
            bool done = false;
            for (const std::uint64_t id : fired)
                done = done || id == it->first;
            if (!done && (earliest == running_.end() || it->second.due < earliest->second.due))
                earliest = it;
        }
        if (earliest == running_.end())
            break;
        const std::uint64_t id = earliest->first;
        fired.push_back(id);
        Running& timer = earliest->second;
        // With a 125000 us period due at 1000000, a wake at 1010000 sets 1125000 and keeps the
        // rhythm; a wake at 1300000 finds 1125000 already past and sets 1425000.
        timer.due += timer.interval;
        if (timer.due <= at)
            timer.due = at + timer.interval;
        // The tick may stop, restart or destroy its own timer: call a copy.
        const std::function<void()> tick = *timer.tick;
        // The tick may erase the entry, so timer must not be used after this call.
        tick();
    }
    rearm();
}

void WebClock::rearm()
{
    // Stays infinite when no timer is running.
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [id, timer] : running_)
        due = std::min(due, static_cast<double>(timer.due.count()));
    tonkelWebClockWakeAt(pageId_, due);
}

} // namespace tonkel
