/*
 * Supplies a clock, its timers and a beep from what the browser page offers. Each timer takes a
 * number and enters its tick in pageTimers(); the script keeps its timeouts under the same number
 * and passes it to tonkel_timeout_tick, which runs the tick found there.
 */
#include "web_app/stand_in_platform.h"

#include <emscripten.h>

#include <map>

namespace tonkel {
namespace {

EM_JS(double, pageNowMs, (), { return performance.now(); });

// Lateness does not add up: at 125 ms, a tick planned for 125 that runs at 130 is followed by a
// wait of 120, to 250. The next timeout is armed before the tick runs, so a stop or restart inside
// the tick cancels it.
EM_JS(void, startPageTimer, (int id, double intervalMs), {
    const timers = Module.tonkelTimeouts || (Module.tonkelTimeouts = new Map());
    clearTimeout(timers.get(id));
    let due = performance.now() + intervalMs;
    const arm = () => {
        timers.set(id, setTimeout(() => {
            due += intervalMs;
            arm();
            Module._tonkel_timeout_tick(id);
        }, Math.max(0, due - performance.now())));
    };
    arm();
});

EM_JS(void, stopPageTimer, (int id), {
    if (Module.tonkelTimeouts) {
        clearTimeout(Module.tonkelTimeouts.get(id));
        Module.tonkelTimeouts.delete(id);
    }
});

std::map<int, std::function<void()>*>& pageTimers()
{
    static std::map<int, std::function<void()>*> timers;
    return timers;
}

class TimeoutTimer final : public ClockTimer {
public:
    explicit TimeoutTimer(std::function<void()> tick) : tick_(std::move(tick))
    {
        static int lastId = 0;
        id_ = ++lastId;
        pageTimers()[id_] = &tick_;
    }
    ~TimeoutTimer() override
    {
        stopPageTimer(id_);
        pageTimers().erase(id_);
    }
    bool start(Microseconds interval) override
    {
        startPageTimer(id_, static_cast<double>(interval.count()) / 1000.0);
        return true;
    }
    void stop() override { stopPageTimer(id_); }

private:
    std::function<void()> tick_;
    int id_ = 0;
};

} // namespace

Microseconds TimeoutClock::now() const
{
    return Microseconds(static_cast<Microseconds::rep>(pageNowMs() * 1000.0));
}

std::unique_ptr<ClockTimer> TimeoutClock::createTimer(std::function<void()> tick)
{
    return std::make_unique<TimeoutTimer>(std::move(tick));
}

void SilentBeeper::beep(std::uint32_t, std::uint32_t durationMs)
{
    // Suspends the module while the page goes on handling events, so timer ticks can arrive during
    // the wait.
    emscripten_sleep(durationMs);
}

} // namespace tonkel

extern "C" EMSCRIPTEN_KEEPALIVE void tonkel_timeout_tick(int id)
{
    const auto found = tonkel::pageTimers().find(id);
    if (found != tonkel::pageTimers().end())
        (*found->second)();
}
