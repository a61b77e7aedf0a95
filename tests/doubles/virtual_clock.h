#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace tonkel {

// A clock that moves only when a test moves it. Due callbacks fire in the
// order of their due time, ties in the order they were armed, each with
// now() set to its own due time.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;

    Microseconds now() const override { return now_; }
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;

    // One-shot callback at an absolute time; for virtual devices.
    using EventId = std::uint64_t;
    EventId callAt(Microseconds when, std::function<void()> fn);
    void cancel(EventId id);

    void advance(Microseconds by);
    void advanceTo(Microseconds when);
    // Time passes while the thread is busy: nothing fires meanwhile, and
    // what fell due runs late, at the next advance.
    void hold(Microseconds by);
    // Runs due callbacks at the current time only.
    void runDue() { advanceTo(now_); }

    // How many periodic timers may run at once; starting one more fails.
    void setTimerLimit(int limit) { timerLimit_ = limit; }
    int runningTimers() const { return runningTimers_; }

private:
    friend class VirtualClockTimer;
    struct Key {
        Microseconds when;
        std::uint64_t order;
        // Spelt out: emscripten's library has no <=> for durations.
        bool operator<(const Key& other) const
        {
            return when != other.when ? when < other.when : order < other.order;
        }
    };
    struct Entry {
        EventId id;
        std::function<void()> fn;
    };

    Microseconds now_{0};
    std::uint64_t nextOrder_ = 0;
    EventId nextId_ = 1;
    std::map<Key, Entry> queue_;
    std::map<EventId, Key> keys_;
    int timerLimit_ = std::numeric_limits<int>::max();
    int runningTimers_ = 0;
};

} // namespace tonkel
