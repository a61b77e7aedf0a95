/*
 * Plays a 2 s sine of 1000 Hz through the aplay program and judges how the sink recorded it. The
 * constructor writes the tone once as raw samples into a temporary folder that lives as long as
 * the object, so one tone can be played repeatedly. playAndRecord() keeps the recorders running
 * around the whole run of aplay, and heardOn() turns their recordings into a sentence.
 */
#include "support/aplay_tone.h"

#include "support/sound_server.h"

#include <QProcess>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace tonkel::test {

AplayTone::AplayTone(int rate, double amplitude)
    : rate_(rate), frames_(2 * static_cast<std::size_t>(rate)), file_(dir_.path() + QStringLiteral("/tone.raw"))
{
    std::vector<std::int16_t> tone(frames_);
    // At full scale, amplitude 1.0, the peak is 32767, the largest value the sample type holds; a
    // larger amplitude would not fit.
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<std::int16_t>(std::lround(
            amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n) / rate)));
    if (FILE* file = std::fopen(file_.toLocal8Bit().constData(), "wb")) {
        std::fwrite(tone.data(), sizeof(std::int16_t), tone.size(), file);
        std::fclose(file);
    }
}

std::optional<std::vector<std::vector<std::int16_t>>> AplayTone::playAndRecord(SoundServer& server) const
{
    if (!server.startRecording(2))
        return std::nullopt;
    // The recorders take a moment to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QProcess aplay;
    aplay.setProcessChannelMode(QProcess::ForwardedChannels);
    aplay.start(QStringLiteral("aplay"),
                {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-f"),
                 QStringLiteral("S16_LE"), QStringLiteral("-r"), QString::number(rate_), QStringLiteral("-c"),
                 QStringLiteral("1"), QStringLiteral("--period-size=256"), QStringLiteral("--buffer-size=2048"),
                 file_});
    const bool played = aplay.waitForFinished(10000) && aplay.exitStatus() == QProcess::NormalExit &&
                        aplay.exitCode() == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Stopped before the result of aplay is looked at, so that a failed run leaves no recorder
    // going.
    std::vector<std::vector<std::int16_t>> recordings = server.stopRecordingsS16();
    if (!played || recordings.empty())
        return std::nullopt;
    return recordings;
}

std::string AplayTone::heardOn(SoundServer& server) const
{
    const auto recordings = playAndRecord(server);
    if (!recordings)
        return "aplay did not play";
    // The tolerance is cut to whole frames: 11 at a rate of 11025.
    const std::size_t oneMs = static_cast<std::size_t>(rate_) / 1000;
    const bool wrong = sinkHeardWrong(*recordings, frames_, oneMs);
    return std::string("aplay's 2 s tone right after: ") + (wrong ? "heard wrong, " : "heard right, ") +
           hearPlayback(recordings->front()).describe(rate_);
}

} // namespace tonkel::test
