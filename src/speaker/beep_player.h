#pragma once

#include "pattern/tone_pattern.h"
#include "platform/speaker_access.h"
#include "platform/timer.h"
#include "speaker/run_table.h"

namespace tonkel {

class Beeper;
class Clock;
class TimerChipPlayer;

// The PC-speaker path's start. Through the Beep service it condenses the
// pattern into runs and sounds every pass, holding the thread until the last
// run has ended; where the timer chip's ports are open it hands the pattern
// to the timer-chip player instead.
class BeepPlayer {
public:
    BeepPlayer(TonePattern& pattern, Beeper& beeper, TimerChipPlayer& timerChip, Clock& clock,
               SpeakerAccess speakerAccess);

    // Fires once, 125 ms after a Start on the PC speaker: play.
    Timer& startTimer() { return startTimer_; }
    void play();

    // What a Start and its refusals ask of the speaker.
    void scheduleStart() { startTimer_.setEnabled(true); }
    void cancelStart() { startTimer_.setEnabled(false); }

    const RunTable& runs() const { return runs_; }

private:
    TonePattern& pattern_;
    Beeper& beeper_;
    TimerChipPlayer& timerChip_;
    Timer startTimer_;
    RunTable runs_;
    const SpeakerAccess speakerAccess_;
};

} // namespace tonkel
