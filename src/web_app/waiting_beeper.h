#pragma once

#include "platform/beeper.h"

namespace tonkel {

class WaitingCalls;

// Beep as the program sees it on the page: the tone of the beeper it wraps,
// with the module suspended until the tone has ended, as a desktop's Beep
// holds its thread. While a box is open the tone waits until it has closed,
// since only one call may wait at a time.
class WaitingBeeper final : public Beeper {
public:
    WaitingBeeper(Beeper& beeper, WaitingCalls& waits) : beeper_(beeper), waits_(waits) {}
    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

private:
    Beeper& beeper_;
    WaitingCalls& waits_;
};

} // namespace tonkel
