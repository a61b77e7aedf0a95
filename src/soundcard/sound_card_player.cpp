/*
 * Plays the pattern as a sine wave through the wave output. Two paths meet in
 * pattern_.soundingFrequency: beginNextSlot stores the slot's frequency there, and fillBuffer
 * reads it for each buffer it writes. A new tone therefore reaches only the buffers filled after
 * the change.
 */
#include "soundcard/sound_card_player.h"

#include "pattern/integer_conversion.h"
#include "platform/dialogs.h"
#include "soundcard/sine_synth.h"
#include "soundcard/sound_card_format.h"

#include <string>

namespace tonkel {

SoundCardPlayer::SoundCardPlayer(TonePattern& pattern, WaveOutput& waveOutput, Clock& clock,
                                 Dialogs& dialogs)
    : pattern_(pattern),
      waveOutput_(waveOutput),
      dialogs_(dialogs),
      streamStartTimer_(clock, 10, true),
      slotTimer_(clock, 125, false)
{
}

void SoundCardPlayer::startStream(std::string_view queueLimitText)
{
    streamStartTimer_.setEnabled(false);
    queueLimit_ = parseIntegerLeniently(queueLimitText);
    if (!waveOutput_.beginPlayback(SoundCardFormat)) {
        // A lone carriage return breaks the line, as message boxes take it.
        dialogs_.showMessage(std::string("Audio Out failed because: ") + '\r' +
                             waveOutput_.lastErrorText());
    }
}

void SoundCardPlayer::beginNextSlot()
{
    const int slot = pattern_.beginNextSlot();
    pattern_.soundingFrequency = pattern_.slotFrequency[slot];
    if (pattern_.lastPassBegun()) {
        slotTimer_.setEnabled(false);
        waveOutput_.setPaused(true);
    }
}

bool SoundCardPlayer::fillBuffer(const FillCall& call, std::int16_t* samples, std::int32_t& count)
{
    // With a limit of 4, a call that finds 4 buffers pending is refused and writes no samples.
    if (queueLimit_ > 0 && call.pendingCount >= queueLimit_)
        return false;
    if (count <= 0)
        return true;
    // filledCount * count, wrapping in 32 bits like the index itself.
    const auto first = static_cast<std::int32_t>(static_cast<std::uint32_t>(call.filledCount) *
                                                 static_cast<std::uint32_t>(count));
    // With 1000 samples per buffer, a filledCount of 3 starts at index 3000, so buffers of equal
    // count continue the sample index without a gap.
    writeSine(samples, count, first, call.frameRate, pattern_.soundingFrequency);
    return true;
}

} // namespace tonkel
