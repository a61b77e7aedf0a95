/*
 * Carries out a Start on a pattern, a wave output and two timers that it only refers to, so they
 * must outlive it. The entries are read first, then the chosen output is armed, and each refusal
 * disarms it again before its message is shown.
 */
#include "pattern/start_command.h"

#include "platform/audio/wave_output.h"
#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/timer.h"

namespace tonkel {

StartCommand::StartCommand(TonePattern& pattern, WaveOutput& waveOutput, Timer& soundCardSlotTimer,
                           Timer& speakerStartTimer, Dialogs& dialogs)
    : pattern_(pattern),
      waveOutput_(waveOutput),
      soundCardSlotTimer_(soundCardSlotTimer),
      speakerStartTimer_(speakerStartTimer),
      dialogs_(dialogs)
{
}

void StartCommand::stopPlayback()
{
    waveOutput_.setPaused(true);
    soundCardSlotTimer_.setEnabled(false);
    speakerStartTimer_.setEnabled(false);
}

void StartCommand::run(const StartEntries& entries, PagerFamily family, SoundOutput output)
{
    // A ConvertError leaves from here, before the output and timers are touched, so they stay as
    // they were.
    const StartFindings findings = readStartEntries(entries, pattern_);

    // Armed before the checks: a refusal below stops it again.
    waveOutput_.setPaused(false);
    if (output == SoundOutput::SoundCard)
        soundCardSlotTimer_.setEnabled(true);
    if (output == SoundOutput::PcSpeaker) {
        waveOutput_.setPaused(true);
        speakerStartTimer_.setEnabled(true);
    }

    for (const QString& refusal : startRefusals(findings, pattern_, family)) {
        // Stopping comes before the box, so neither timer is left enabled by this Start while the
        // message is requested.
        stopPlayback();
        dialogs_.messageBox(refusal, QStringLiteral("Hinweis"), MessageButtons::Ok,
                            MessageIcon::None);
    }
}

} // namespace tonkel
