#pragma once

#include "platform/clock.h"
#include "platform/win32/message_window.h"

#include <map>

namespace tonkel {

// Timers on window messages: each is a SetTimer of a hidden window of the
// GUI thread, so its ticks come through the message loop like every event.
class Win32Clock final : public Clock {
public:
    Win32Clock();
    ~Win32Clock() override;

    Microseconds now() const override;
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;

private:
    class Win32Timer;

    bool tick(UINT_PTR id);

    MessageWindow window_;
    std::map<UINT_PTR, std::function<void()>*> running_;
    UINT_PTR nextId_ = 1;
    LARGE_INTEGER frequency_{};
    bool finePeriod_ = false;
};

} // namespace tonkel
