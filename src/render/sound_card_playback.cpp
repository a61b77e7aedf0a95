#include "render/sound_card_playback.h"

#include "platform/alsa/alsa_wave_output.h"
#include "platform/qt/qt_text.h"
#include "render/progress_line.h"
#include "render/stop_signals.h"
#include "soundcard/pattern_samples.h"
#include "soundcard/sound_card_format.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>

namespace tonkel {

ExitStatus playOnSoundCard(const TonePattern& pattern, StopSignals& stop)
{
    PatternSamples samples(pattern.slotFrequency, pattern.passes);
    ProgressLine progress(QStringLiteral("playing"), pattern.passes);
    int status = Done;
    bool tailQueued = false;
    {
        AlsaWaveOutput output;
        output.onFillBuffer = [&](const FillCall& call, std::int16_t* buffer, std::int32_t& count) {
            const std::size_t made = samples.next(buffer, static_cast<std::size_t>(count));
            if (made == 0 && !tailQueued) {
                // A sound server's play position is an estimate that may run
                // a few frames ahead of its mixer (PulseAudio's did by 3),
                // and closing the stream drops what it still holds: a
                // buffer of silence carries the pattern's last samples out.
                tailQueued = true;
                std::fill_n(buffer, count, std::int16_t{0});
                return true;
            }
            if (made == 0) {
                // Each buffer played to its end comes back here; once the
                // last has, the whole pattern has been heard.
                if (call.pendingCount == 0)
                    QCoreApplication::exit(Done);
                return false;
            }
            count = static_cast<std::int32_t>(made);
            // The pass being heard lies behind the one being filled by what
            // is queued.
            const std::int64_t queued =
                static_cast<std::int64_t>(call.pendingCount) * SoundCardFormat.framesPerBuffer;
            progress.show(static_cast<std::int32_t>((samples.position() - made - queued) /
                                                    PatternSamples::FrameRate) + 1);
            return true;
        };
        output.onFailure = [&](const std::string& reason) {
            progress.finish();
            printError(QStringLiteral("playing through ALSA's default device failed: %1")
                           .arg(toQString(reason)));
            QCoreApplication::exit(DeviceFailed);
        };

        QSocketNotifier stopNotifier(stop.descriptor(), QSocketNotifier::Read);
        QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&] {
            if (stop.requested())
                QCoreApplication::exit(Stopped);
        });
        if (stop.requested())
            return Stopped;
        if (!output.beginPlayback(SoundCardFormat)) {
            printError(QStringLiteral("cannot play through ALSA's default device: %1")
                           .arg(toQString(output.lastErrorText())));
            return DeviceFailed;
        }
        status = QCoreApplication::exec();
        // Leaving the scope closes the stream; on a stop, what it still held
        // is dropped, not played.
    }
    return static_cast<ExitStatus>(status);
}

} // namespace tonkel
