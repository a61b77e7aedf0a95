#pragma once

#include "pattern/tone_pattern.h"
#include "platform/toolkit/timer.h"

#include <QString>

#include <cstdint>

namespace tonkel {

class Clock;
class Dialogs;
class WaveOutput;

// The sound-card player. The stream starts once, shortly after start-up, and
// runs for good; the slot timer steps through the pattern and sets the tone
// that the next filled buffers carry, and pausing the stream silences it.
class SoundCardPlayer {
public:
    SoundCardPlayer(TonePattern& pattern, WaveOutput& waveOutput, Clock& clock, Dialogs& dialogs);

    // Fires once, 10 ms after start-up: startStream.
    Timer& streamStartTimer() { return streamStartTimer_; }
    // Every 125 ms while a pattern plays: beginNextSlot.
    Timer& slotTimer() { return slotTimer_; }

    // Opens and starts the stream. `queueLimitText` caps the buffers the
    // device may hold ("0" or no number: no cap). A failure is shown in a
    // box and leaves the program running without sound.
    void startStream(const QString& queueLimitText);
    // Begins the next slot; after the last slot of the last pass it stops
    // the timer and pauses the stream.
    void beginNextSlot();
    // The stream's fill handler: writes the sounding tone into `buffer`.
    bool fillBuffer(std::uint8_t* buffer, std::int32_t& size);

    std::int32_t queueLimit() const { return queueLimit_; }

private:
    TonePattern& pattern_;
    WaveOutput& waveOutput_;
    Dialogs& dialogs_;
    Timer streamStartTimer_;
    Timer slotTimer_;
    std::int32_t queueLimit_ = 0;
};

} // namespace tonkel
