#include "platform/win32/win32_clock.h"

#include <mmsystem.h>

namespace tonkel {

class Win32Clock::Win32Timer final : public ClockTimer {
public:
    Win32Timer(Win32Clock& clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick)) {}
    ~Win32Timer() override { stop(); }

    bool start(Microseconds interval) override
    {
        stop();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(interval).count();
        const UINT_PTR id = clock_.nextId_++;
        if (SetTimer(clock_.window_.handle(), id, static_cast<UINT>(ms < 1 ? 1 : ms), nullptr) == 0)
            return false;
        id_ = id;
        clock_.running_[id_] = &tick_;
        return true;
    }

    void stop() override
    {
        if (id_ == 0)
            return;
        KillTimer(clock_.window_.handle(), id_);
        clock_.running_.erase(id_);
        id_ = 0;
    }

private:
    Win32Clock& clock_;
    std::function<void()> tick_;
    UINT_PTR id_ = 0;
};

Win32Clock::Win32Clock()
    : window_([this](UINT message, WPARAM wParam, LPARAM) {
          return message == WM_TIMER && tick(static_cast<UINT_PTR>(wParam));
      })
{
    QueryPerformanceFrequency(&frequency_);
    // The system's timer runs at 15.6 ms by default; at 1 ms a 125 ms
    // period keeps within a millisecond, so a slot is 5 or 6 buffers.
    finePeriod_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

Win32Clock::~Win32Clock()
{
    if (finePeriod_)
        timeEndPeriod(1);
}

Microseconds Win32Clock::now() const
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const auto whole = counter.QuadPart / frequency_.QuadPart;
    const auto rest = counter.QuadPart % frequency_.QuadPart;
    return Microseconds(whole * 1000000 + rest * 1000000 / frequency_.QuadPart);
}

std::unique_ptr<ClockTimer> Win32Clock::createTimer(std::function<void()> tick)
{
    return std::make_unique<Win32Timer>(*this, std::move(tick));
}

bool Win32Clock::tick(UINT_PTR id)
{
    const auto found = running_.find(id);
    if (found == running_.end())
        return true; // a tick of a timer stopped after it was posted
    // The tick may stop or destroy its own timer: call a copy.
    const std::function<void()> tick = *found->second;
    tick();
    return true;
}

} // namespace tonkel
