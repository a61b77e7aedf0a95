/*
 * Holds what the servers have in common: ending child processes, recording the sink, and leading
 * ALSA through environment variables. A derived class supplies running() and recorder();
 * startRecording() runs that command into files under dir_, and the stop functions end the
 * recorders, then read the files back. pointAlsa() saves each variable it changes, and
 * releaseAlsa() puts them back.
 */
#include "support/sound_server.h"

#include "support/pipewire_server.h"
#include "support/pulse_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <alsa/asoundlib.h>

#include <csignal>

#include <sys/prctl.h>

namespace tonkel::test {

std::unique_ptr<SoundServer> SoundServer::create(ServerKind kind, Sink sink)
{
    if (kind == ServerKind::PipeWire)
        return std::make_unique<PipeWireServer>(std::move(sink));
    return std::make_unique<PulseServer>(std::move(sink));
}

QString SoundServer::unavailableReason(ServerKind kind)
{
    return kind == ServerKind::PipeWire ? PipeWireServer::unavailableReason()
                                        : PulseServer::unavailableReason();
}

SoundServer::SoundServer(Sink sink) : sink_(std::move(sink)) {}

// The derived part is gone by now, so a derived class ends its processes in its own destructor, as
// PulseServer does.
SoundServer::~SoundServer() { releaseAlsa(); }

// Runs in the child before the program is loaded, and the setting survives the exec. Linux sends
// the signal when the thread that started the child ends, so that thread has to outlive the
// server.
void SoundServer::endWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

bool SoundServer::writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

void SoundServer::end(QProcess& process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate(); // SIGTERM to its process id
    // SIGTERM lets the process finish its output; SIGKILL follows only after the grace time. With
    // 5000 ms the whole wait is at most about 7 s.
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool SoundServer::startRecording(int recorders)
{
    endRecorders();
    if (!running())
        return false;
    const Recorder command = recorder();
    for (int k = 0; k < recorders; ++k) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(command.environment);
        process->setChildProcessModifier(endWithParent);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Truncating matters: the wait below takes a file that is not empty as a sign of life, and
        // an old recording would pass at once.
        process->setStandardOutputFile(recordingPath(k), QIODevice::Truncate);
        process->start(command.program, command.arguments);
        // Kept before the wait, so that a failed start still leaves the process for endRecorders()
        // to end.
        recorders_.push_back(std::move(process));
        if (!recorders_.back()->waitForStarted(5000))
            return false;
    }
    // The sink carries silence while nothing plays; once some of it has
    // arrived, a recording is under way.
    const QDeadlineTimer deadline(5000);
    // One deadline of 5 s serves all the recorders together.
    for (int k = 0; k < recorders; ++k) {
        const QProcess& process = *recorders_[static_cast<std::size_t>(k)];
        while (QFileInfo(recordingPath(k)).size() == 0) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            QThread::msleep(5);
        }
    }
    return true;
}

void SoundServer::endRecorders()
{
    for (const auto& process : recorders_)
        end(*process, 3000);
}

QString SoundServer::recordingPath(int recorder) const
{
    return dir_.filePath(QStringLiteral("recording-%1.raw").arg(recorder));
}

std::vector<QByteArray> SoundServer::stopRecordings()
{
    // The files are read only after the recorders have ended and written out what they still held.
    endRecorders();
    std::vector<QByteArray> recordings;
    for (std::size_t k = 0; k < recorders_.size(); ++k) {
        QFile file(recordingPath(static_cast<int>(k)));
        // A file that cannot be opened gives an empty entry, so entry k stays recorder k's.
        recordings.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    recorders_.clear();
    return recordings;
}

QByteArray SoundServer::stopRecording()
{
    // Stops every recorder but hands back the first one's recording alone.
    std::vector<QByteArray> recordings = stopRecordings();
    return recordings.empty() ? QByteArray() : std::move(recordings.front());
}

std::vector<std::int16_t> SoundServer::stopRecordingS16() { return samplesS16(stopRecording()); }

std::vector<std::vector<std::int16_t>> SoundServer::stopRecordingsS16()
{
    std::vector<std::vector<std::int16_t>> samples;
    for (const QByteArray& raw : stopRecordings())
        samples.push_back(samplesS16(raw));
    return samples;
}

std::vector<std::int16_t> samplesS16(const QByteArray& raw)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(raw.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Low byte first. The casts keep a byte of 0x80 or more from being sign-extended: 0x34
        // 0xFF becomes 0xFF34, which is -204.
        const auto lo = static_cast<std::uint8_t>(raw[static_cast<qsizetype>(2 * i)]);
        const auto hi = static_cast<std::uint8_t>(raw[static_cast<qsizetype>(2 * i + 1)]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
}

void SoundServer::pointAlsa(const std::vector<std::pair<const char*, QByteArray>>& variables)
{
    // Restoring first keeps saved_ at the values from before any change, not those of an earlier
    // call.
    releaseAlsa();
    for (const auto& [name, value] : variables) {
        // An unset variable is saved as nullopt, apart from one set to an empty value, so that
        // each comes back as it was.
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                : std::nullopt});
        // A null value asks for the variable to be removed; an empty one that is not null sets it
        // to nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // ALSA reads its configuration once per process and decides then
    // where "default" goes; make it read it again.
    snd_config_update_free_global();
}

void SoundServer::releaseAlsa()
{
    // Makes a second call do nothing, as when stop() is followed by the destructor.
    if (saved_.empty())
        return;
    for (const Saved& s : saved_) {
        if (s.value)
            qputenv(s.name, *s.value);
        else
            qunsetenv(s.name);
    }
    saved_.clear();
    snd_config_update_free_global();
}

} // namespace tonkel::test
