#pragma once

#include "pattern/tone_pattern.h"
#include "platform/timer.h"
#include "platform/wave_output.h"

#include <cstdint>
#include <string_view>

namespace tonkel {

class Clock;
class Dialogs;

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
    void startStream(std::string_view queueLimitText);
    // Begins the next slot; after the last slot of the last pass it stops
    // the timer and pauses the stream.
    void beginNextSlot();
    // The stream's fill handler: writes the sounding tone into `samples`.
    bool fillBuffer(const FillCall& call, std::int16_t* samples, std::int32_t& count);

    // What a Start and its refusals ask of the sound card.
    void resumeStream() { waveOutput_.setPaused(false); }
    void pauseStream() { waveOutput_.setPaused(true); }
    void startSlots() { slotTimer_.setEnabled(true); }
    void stopSlots() { slotTimer_.setEnabled(false); }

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
