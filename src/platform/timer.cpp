/*
 * Drives one clock timer from the enabled flag, the interval and the handler. The setters store
 * their value, then update() compares the wanted state with running_ and starts or stops the clock
 * timer only when they differ.
 */
#include "platform/timer.h"

#include "platform/toolkit_error.h"

namespace tonkel {

Timer::Timer(Clock& clock, int intervalMs, bool enabled)
    : clockTimer_(clock.createTimer([this] {
          if (onTimer_)
              onTimer_();
      })),
      intervalMs_(intervalMs), enabled_(enabled)
{
}

Timer::~Timer() = default;

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void Timer::setInterval(int intervalMs)
{
    if (intervalMs == intervalMs_)
        return;
    intervalMs_ = intervalMs;
    // Without this, update() would see no change and leave the timer stopped.
    running_ = false;
    clockTimer_->stop();
    update();
}

void Timer::setOnTimer(std::function<void()> handler)
{
    onTimer_ = std::move(handler);
    update();
}

void Timer::update()
{
    const bool shouldRun = enabled_ && intervalMs_ > 0 && onTimer_;
    if (shouldRun == running_)
        return;
    if (!shouldRun) {
        clockTimer_->stop();
        running_ = false;
        return;
    }
    if (!clockTimer_->start(std::chrono::milliseconds(intervalMs_))) {
        // Cleared before the throw so that a later setEnabled(true) tries again instead of
        // returning early.
        enabled_ = false;
        throw OutOfResources("Nicht genügend Timer verfügbar");
    }
    running_ = true;
}

} // namespace tonkel
