/*
 * Carries out a Start in a fixed order: the entries are read into the shared pattern, the chosen
 * output is armed, and then the refusals are gone through.
 */
#include "shell/start_command.h"

#include "platform/dialogs.h"
#include "soundcard/sound_card_player.h"
#include "speaker/beep_player.h"

namespace tonkel {

StartCommand::StartCommand(TonePattern& pattern, SoundCardPlayer& soundCard, BeepPlayer& speaker,
                           Dialogs& dialogs)
    : pattern_(pattern), soundCard_(soundCard), speaker_(speaker), dialogs_(dialogs)
{
}

void StartCommand::stopPlayback()
{
    soundCard_.pauseStream();
    soundCard_.stopSlots();
    speaker_.cancelStart();
}

void StartCommand::run(const StartEntries& entries, const PagerFamily& family, SoundOutput output)
{
    const StartFindings findings = readStartEntries(entries, pattern_);

    // Armed before the checks: a refusal below stops it again.
    soundCard_.resumeStream();
    if (output == SoundOutput::SoundCard)
        soundCard_.startSlots();
    if (output == SoundOutput::PcSpeaker) {
        // For the speaker, the stream resumed just above is paused again before the speaker's
        // start is scheduled.
        soundCard_.pauseStream();
        speaker_.scheduleStart();
    }

    for (const std::string& refusal : startRefusals(findings, pattern_, family)) {
        // Playback is stopped before the box is shown, not after it is answered. Without refusals
        // the loop body never runs and the armed output stays armed.
        stopPlayback();
        dialogs_.messageBox(refusal, "Hinweis", MessageButtons::Ok, MessageIcon::None);
    }
}

} // namespace tonkel
