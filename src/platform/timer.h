#pragma once

#include "platform/clock.h"

#include <functional>
#include <memory>

namespace tonkel {

// A timer component: an interval in milliseconds, an isEnabled switch and one
// tick event. It runs while it is enabled, has a positive interval and a
// handler. Enabling an enabled timer keeps its running period; the first
// tick comes one interval after it starts.
class Timer {
public:
    Timer(Clock& clock, int intervalMs, bool enabled);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool isEnabled() const { return enabled_; }
    // Throws OutOfResources ("Nicht genügend Timer verfügbar") when the
    // clock has no timer left; the timer then stays disabled.
    void setEnabled(bool enabled);

    int interval() const { return intervalMs_; }
    // A new interval on a running timer starts a new period.
    void setInterval(int intervalMs);

    // Installing or removing the handler re-evaluates whether the timer runs.
    void setOnTimer(std::function<void()> handler);

private:
    void update();

    std::unique_ptr<ClockTimer> clockTimer_;
    std::function<void()> onTimer_;
    int intervalMs_;
    bool enabled_;
    bool running_ = false;
};

} // namespace tonkel
