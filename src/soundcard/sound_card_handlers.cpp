/*
 * Plays the pattern as a stream whose pitch is switched by a timer. One handler opens the stream,
 * another steps through the eight slots and sets CurrentFreq, and the fill handler renders each
 * buffer at the frequency it finds there.
 */
#include "app/tform1.h"
#include "pattern/str_to_int.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/dialogs.h"
#include "soundcard/sine_synth.h"

#include <QLineEdit>

namespace tonkel {

void TForm1::Timer1Timer()
{
    // Switched off first, so each arming makes a single attempt to begin playback, whether or not
    // it succeeds.
    Timer1.setEnabled(false);
    BufferLimit = LenientStrToInt(BufferEdit->text());
    if (!AudioOut1->BeginPlayback()) {
        application_.dialogs().showMessage(QStringLiteral("Audio Out failed because: ") +
                                           QChar(u'\r') + AudioOut1->LastErrorText());
    }
}

void TForm1::Timer5Timer()
{
    Pattern.SlotCounter += 1;
    const std::int32_t slot = Pattern.SlotCounter;
    if (slot >= 1 && slot <= 7)
        CurrentFreq = Pattern.SlotFreq[slot];
    if (slot == 8) {
        CurrentFreq = Pattern.SlotFreq[8];
        // A negative RepeatCount lets the passes count on for ever.
        Pattern.CycleCounter =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(Pattern.CycleCounter) + 1u);
        // The next tick adds 1 before reading, so 0 leads back to slot 1 and eight ticks make a
        // pass.
        Pattern.SlotCounter = 0;
    }
    if (Pattern.CycleCounter == Pattern.RepeatCount) {
        Timer5.setEnabled(false);
        AudioOut1->setPaused(true);
    }
}

bool TForm1::AudioOut1FillBuffer(std::uint8_t* Buffer, std::int32_t& Size)
{
    // A limit of 0 or less turns this check off; with a limit of 4, the call is declined while 4
    // or more buffers are pending.
    if (BufferLimit > 0 && AudioOut1->PendingCount() >= BufferLimit)
        return false;
    // Size counts bytes and a sample takes two: 512 bytes hold 256 samples.
    const std::int32_t samples = Size / 2;
    if (samples <= 0)
        return true;
    // FilledCount * samples, wrapping in 32 bits like the index itself.
    const auto base = static_cast<std::int32_t>(static_cast<std::uint32_t>(AudioOut1->FilledCount()) *
                                                static_cast<std::uint32_t>(samples));
    // With 256 samples and a FilledCount() of 3, base is 768, so the sine's index runs on across
    // buffers of equal size instead of restarting at 0.
    writeSine(Buffer, samples, base, AudioOut1->FrameRate, CurrentFreq);
    return true;
}

} // namespace tonkel
