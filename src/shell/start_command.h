#pragma once

#include "pattern/pager_family.h"
#include "pattern/start_checks.h"
#include "pattern/tone_pattern.h"

namespace tonkel {

class BeepPlayer;
class Dialogs;
class SoundCardPlayer;

// Where a Start plays the pattern.
enum class SoundOutput { SoundCard, PcSpeaker };

// What "Start" does: reads the entries into the pattern, arms the chosen
// output's player, then refuses, one box after another, what may not play.
// A refusal stops the sound card and the speaker's start; a timer-chip
// sequence already running plays on.
class StartCommand {
public:
    StartCommand(TonePattern& pattern, SoundCardPlayer& soundCard, BeepPlayer& speaker,
                 Dialogs& dialogs);

    void run(const StartEntries& entries, const PagerFamily& family, SoundOutput output);
    void stopPlayback();

private:
    TonePattern& pattern_;
    SoundCardPlayer& soundCard_;
    BeepPlayer& speaker_;
    Dialogs& dialogs_;
};

} // namespace tonkel
