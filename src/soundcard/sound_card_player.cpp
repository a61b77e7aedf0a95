#include "soundcard/sound_card_player.h"

#include "pattern/integer_conversion.h"
#include "platform/audio/wave_output.h"
#include "platform/toolkit/dialogs.h"
#include "soundcard/sine_synth.h"

namespace tonkel {

SoundCardPlayer::SoundCardPlayer(TonePattern& pattern, WaveOutput& waveOutput, Clock& clock,
                                 Dialogs& dialogs)
    : pattern_(pattern),
      waveOutput_(waveOutput),
      dialogs_(dialogs),
      streamStartTimer_(clock, 10, true),
      slotTimer_(clock, 125, false)
{
    // 256 samples of 16-bit mono at 11025 Hz: a buffer lasts 23.2 ms.
    waveOutput_.bufferSize = 512;
    waveOutput_.frameRate = 11025;
}

void SoundCardPlayer::startStream(const QString& queueLimitText)
{
    streamStartTimer_.setEnabled(false);
    queueLimit_ = parseIntegerLeniently(queueLimitText);
    if (!waveOutput_.beginPlayback()) {
        dialogs_.showMessage(QStringLiteral("Audio Out failed because: ") + QChar(u'\r') +
                             waveOutput_.lastErrorText());
    }
}

void SoundCardPlayer::beginNextSlot()
{
    pattern_.slotInPass += 1;
    const std::int32_t slot = pattern_.slotInPass;
    if (slot >= 1 && slot <= 7)
        pattern_.soundingFrequency = pattern_.slotFrequency[slot];
    if (slot == 8) {
        pattern_.soundingFrequency = pattern_.slotFrequency[8];
        // A negative number of passes lets them count on for ever.
        pattern_.passesCounted =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern_.passesCounted) + 1u);
        pattern_.slotInPass = 0;
    }
    if (pattern_.passesCounted == pattern_.passes) {
        slotTimer_.setEnabled(false);
        waveOutput_.setPaused(true);
    }
}

bool SoundCardPlayer::fillBuffer(std::uint8_t* buffer, std::int32_t& size)
{
    if (queueLimit_ > 0 && waveOutput_.pendingCount() >= queueLimit_)
        return false;
    const std::int32_t samples = size / 2;
    if (samples <= 0)
        return true;
    // filledCount * samples, wrapping in 32 bits like the index itself.
    const auto base = static_cast<std::int32_t>(static_cast<std::uint32_t>(waveOutput_.filledCount()) *
                                                static_cast<std::uint32_t>(samples));
    writeSine(buffer, samples, base, waveOutput_.frameRate, pattern_.soundingFrequency);
    return true;
}

} // namespace tonkel
