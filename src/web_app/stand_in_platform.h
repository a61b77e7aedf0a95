#pragma once

#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/wave_output.h"

namespace tonkel {

// Stand-ins for the page's clock, stream and Beep until the Web Audio ones
// take their place: a clock on the page's own timers (setTimeout, each
// period planned from the last planned expiry), a silent stream that keeps
// its buffers, and a Beep that only waits for the tone's length.
class TimeoutClock final : public Clock {
public:
    Microseconds now() const override;
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick) override;
};

class SilentWaveOutput final : public WaveOutput {
protected:
    bool openDevice(const WaveFormat&, std::string&) override { return true; }
    bool queueBuffer(int, const std::int16_t*, int, std::string&) override { return true; }
    void startDevice(bool) override {}
    void pauseDevice(bool) override {}
    void scheduleRefill() override {}
};

class SilentBeeper final : public Beeper {
public:
    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
};

} // namespace tonkel
