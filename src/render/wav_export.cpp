/*
 * Pulls the pattern's samples from PatternSamples piece by piece and hands each piece to a
 * WavFileWriter, which is given the total count on opening. The stop signal is polled between
 * pieces and leads to abandon(); a full run ends in commit().
 */
#include "render/wav_export.h"

#include "platform/sndfile/wav_file_writer.h"
#include "render/progress_line.h"
#include "render/stop_signals.h"
#include "soundcard/pattern_samples.h"

#include <array>

namespace tonkel {

ExitStatus exportWav(const QString& target, const TonePattern& pattern, StopSignals& stop)
{
    PatternSamples samples(pattern.slotFrequency, pattern.passes);
    QString error;
    auto writer = WavFileWriter::open(target, PatternSamples::FrameRate, samples.total(), error);
    if (!writer) {
        printError(error);
        return DeviceFailed;
    }
    ProgressLine progress(target == QLatin1String("-") ? QStringLiteral("writing")
                                                       : QStringLiteral("writing %1").arg(target),
                          pattern.passes);
    // One piece is about 0.37 s of sound at 11025 Hz, so memory use does not grow with the number
    // of passes. A total of 0 skips the loop and goes straight to commit().
    std::array<std::int16_t, 4096> piece;
    while (samples.remaining() > 0) {
        if (stop.requested()) {
            writer->abandon();
            return Stopped;
        }
        // The last piece may be shorter: one pass of 11025 samples is made as 4096, 4096 and 2833.
        const std::size_t count = samples.next(piece.data(), piece.size());
        if (!writer->write(piece.data(), count)) {
            progress.finish();
            printError(writer->error());
            return DeviceFailed;
        }
        progress.show(samples.passesDone() + 1);
    }
    if (!writer->commit()) {
        progress.finish();
        printError(writer->error());
        return DeviceFailed;
    }
    return Done;
}

} // namespace tonkel
