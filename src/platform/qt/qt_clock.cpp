/*
 * Measures time from the clock's construction and wraps a QTimer for periodic ticks, which arrive
 * only while the event loop of the timer's thread runs.
 */
#include "platform/qt/qt_clock.h"

#include <QTimer>

namespace tonkel {
namespace {

class QtClockTimer final : public ClockTimer {
public:
    explicit QtClockTimer(std::function<void()> tick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }

    bool start(Microseconds interval) override
    {
        // The cast truncates: 1500 µs becomes 1 ms, and anything under 1000 µs becomes 0, which
        // makes QTimer fire as often as the event loop allows.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(interval);
        timer_.start(ms);
        return timer_.isActive();
    }

    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

QtClock::QtClock() { elapsed_.start(); }

Microseconds QtClock::now() const { return Microseconds(elapsed_.nsecsElapsed() / 1000); }

std::unique_ptr<ClockTimer> QtClock::createTimer(std::function<void()> tick)
{
    return std::make_unique<QtClockTimer>(std::move(tick));
}

} // namespace tonkel
