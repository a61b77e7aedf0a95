#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tonkel {

using Microseconds = std::chrono::microseconds;

// A periodic callback armed on a clock. Stopping it (or destroying it) means
// no further ticks; starting it again begins a new period.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // False when the platform has no timer left to give.
    virtual bool start(Microseconds interval) = 0;
    virtual void stop() = 0;
};

// Where time comes from: the real event loop, or a virtual clock in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Microseconds now() const = 0;
    virtual std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) = 0;
};

} // namespace tonkel
