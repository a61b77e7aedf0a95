#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <map>

namespace tonkel {
class WebClock;
}

extern "C" void tonkel_web_clock_wake(tonkel::WebClock* clock);

namespace tonkel {

// The page's clock (tonkel_audio.js). While the audio context runs, time
// is the audio worklet's count of rendered frames and its reports wake the
// timers, so a 125 ms period stays 125 ms in a hidden tab, where setTimeout
// fires once a second, and every tick falls between the buffers' notices
// as the frames say. Before the context runs, setTimeout keeps time.
//
// A periodic timer is due again one interval after its last due time (no
// drift); after a hold longer than its period it fires once and starts
// afresh from then.
class WebClock final : public Clock {
public:
    WebClock();
    ~WebClock() override;
    WebClock(const WebClock&) = delete;
    WebClock& operator=(const WebClock&) = delete;

    Microseconds now() const override;
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;

private:
    class WebTimer;
    friend class WebTimer;
    friend void ::tonkel_web_clock_wake(WebClock*);

    struct Running {
        std::function<void()>* tick;
        Microseconds due;
        Microseconds interval;
    };

    // Fires the timers due by now, each at most once, earliest first.
    void wake();
    void rearm();

    std::map<std::uint64_t, Running> running_; // by the order they were started
    std::uint64_t nextId_ = 1;
    int pageId_ = 0;
};

} // namespace tonkel
