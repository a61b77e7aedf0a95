#pragma once

#include "pattern/tone_pattern.h"
#include "platform/timer.h"

#include <cstdint>

namespace tonkel {

class Clock;
class PortIo;

// The timer-chip player, for platforms that let programs reach the ports:
// the slot timer steps through the pattern and programs the interval
// timer's channel 2 and the speaker gate directly.
class TimerChipPlayer {
public:
    TimerChipPlayer(TonePattern& pattern, PortIo& ports, Clock& clock);

    // Every 125 ms while a pattern plays: beginNextSlot.
    Timer& slotTimer() { return slotTimer_; }

    // Begins the next slot: a new tone where the frequency changes, the
    // speaker off for a rest; after the last pass the timer stops.
    void beginNextSlot();
    void speakerTone(std::uint16_t frequency);
    void speakerOff();

private:
    TonePattern& pattern_;
    PortIo& ports_;
    Timer slotTimer_;
};

} // namespace tonkel
