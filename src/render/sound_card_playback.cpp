#include "render/sound_card_playback.h"

#include "platform/audio/alsa_wave_output.h"
#include "render/progress_line.h"
#include "render/stop_signals.h"
#include "soundcard/pattern_samples.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <array>

namespace tonkel {

namespace {
constexpr std::int32_t BufferBytes = 512;
}

ExitStatus playOnSoundCard(const TonePattern& pattern, StopSignals& stop)
{
    PatternSamples samples(pattern.slotFrequency, pattern.passes);
    ProgressLine progress(QStringLiteral("playing"), pattern.passes);
    int status = Done;
    {
        AlsaWaveOutput output;
        output.bufferSize = BufferBytes;
        output.frameRate = PatternSamples::FrameRate;
        output.onFillBuffer = [&](std::uint8_t* buffer, std::int32_t& size) {
            std::array<std::int16_t, BufferBytes / 2> piece;
            const std::size_t count = samples.next(piece.data(), static_cast<std::size_t>(size / 2));
            if (count == 0) {
                // Each buffer played to its end comes back here; once the
                // last has, the whole pattern has been heard.
                if (output.pendingCount() == 0)
                    QCoreApplication::exit(Done);
                return false;
            }
            for (std::size_t i = 0; i < count; ++i) {
                const auto bits = static_cast<std::uint16_t>(piece[i]);
                buffer[2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
                buffer[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
            }
            size = static_cast<std::int32_t>(2 * count);
            return true;
        };

        QSocketNotifier stopNotifier(stop.descriptor(), QSocketNotifier::Read);
        QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&] {
            if (stop.requested())
                QCoreApplication::exit(Stopped);
        });
        if (stop.requested())
            return Stopped;
        if (!output.beginPlayback()) {
            printError(QStringLiteral("cannot play through ALSA's default device: %1")
                           .arg(output.lastErrorText()));
            return DeviceFailed;
        }
        // The wave output tells of a failed stream only by ending it.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!output.isActive()) {
                progress.finish();
                printError(QStringLiteral("playing through ALSA's default device failed: %1")
                               .arg(output.lastErrorText()));
                QCoreApplication::exit(DeviceFailed);
                return;
            }
            const std::int64_t queued = static_cast<std::int64_t>(output.pendingCount()) * (BufferBytes / 2);
            progress.show(static_cast<std::int32_t>((samples.position() - queued) / PatternSamples::FrameRate) + 1);
        });
        watch.start(100);
        status = QCoreApplication::exec();
        // Leaving the scope closes the stream; on a stop, what it still held
        // is dropped, not played.
    }
    return static_cast<ExitStatus>(status);
}

} // namespace tonkel
