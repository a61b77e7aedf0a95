#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>

namespace tonkel {

// The real clock: Qt's event loop with precise timers, so a 125 ms period
// neither drifts nor wobbles by the 5 % a coarse timer allows.
class QtClock final : public Clock {
public:
    QtClock();
    Microseconds now() const override;
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;

private:
    QElapsedTimer elapsed_;
};

} // namespace tonkel
