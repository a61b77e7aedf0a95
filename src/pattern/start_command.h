#pragma once

#include "pattern/pager_family.h"
#include "pattern/sound_output.h"
#include "pattern/start_checks.h"
#include "pattern/tone_pattern.h"

namespace tonkel {

class Dialogs;
class Timer;
class WaveOutput;

// What "Start" does: reads the entries into the pattern, arms the chosen
// output's sequencer, then refuses, one box after another, what may not
// play. A refusal stops the sound card and the speaker's start; a timer-chip
// sequence already running plays on.
class StartCommand {
public:
    StartCommand(TonePattern& pattern, WaveOutput& waveOutput, Timer& soundCardSlotTimer,
                 Timer& speakerStartTimer, Dialogs& dialogs);

    void run(const StartEntries& entries, PagerFamily family, SoundOutput output);
    void stopPlayback();

private:
    TonePattern& pattern_;
    WaveOutput& waveOutput_;
    Timer& soundCardSlotTimer_;
    Timer& speakerStartTimer_;
    Dialogs& dialogs_;
};

} // namespace tonkel
