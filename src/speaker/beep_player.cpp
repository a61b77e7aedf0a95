/*
 * Starts the PC speaker by one of two routes, chosen by speakerAccess_. play rebuilds the run
 * table from the pattern's slots, then either sounds the runs itself in a blocking loop or enables
 * the timer-chip player's slot timer and returns.
 */
#include "speaker/beep_player.h"

#include "platform/beeper.h"
#include "speaker/run_merge.h"
#include "speaker/timer_chip_player.h"

namespace tonkel {

BeepPlayer::BeepPlayer(TonePattern& pattern, Beeper& beeper, TimerChipPlayer& timerChip,
                       Clock& clock, SpeakerAccess speakerAccess)
    : pattern_(pattern),
      beeper_(beeper),
      timerChip_(timerChip),
      startTimer_(clock, 125, false),
      speakerAccess_(speakerAccess)
{
}

void BeepPlayer::play()
{
    startTimer_.setEnabled(false);
    buildRunTable(pattern_.slotFrequency, runs_);
    // buildRunTable leaves this count alone; without the reset a second play would find its passes
    // used up.
    runs_.passesBegun = 0;

    if (speakerAccess_ == SpeakerAccess::BeepService) {
        // Holds the GUI thread for every pass, as the platform's Beep does.
        while (runs_.passesBegun < pattern_.passes) {
            ++runs_.passesBegun;
            for (int k = 1; k <= 8; ++k) {
                if (runs_.frequency[k] != UnsetSlot)
                    beeper_.beep(static_cast<std::uint32_t>(runs_.frequency[k]),
                                 static_cast<std::uint32_t>(runs_.durationMs[k]));
            }
        }
    }
    if (speakerAccess_ == SpeakerAccess::TimerChipPorts) {
        startTimer_.setEnabled(false);
        timerChip_.slotTimer().setEnabled(true);
    }
}

} // namespace tonkel
