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

SoundServer::~SoundServer() { releaseAlsa(); }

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
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool SoundServer::startRecorder(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment)
{
    if (!running())
        return false;
    const QString file = path("recording.raw");
    recorder_.setProcessEnvironment(environment);
    recorder_.setChildProcessModifier(endWithParent);
    recorder_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder_.setStandardOutputFile(file, QIODevice::Truncate);
    recorder_.start(program, arguments);
    if (!recorder_.waitForStarted(5000))
        return false;
    // The sink carries silence while nothing plays; once some of it has
    // arrived, the recording is under way.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && recorder_.state() == QProcess::Running) {
        if (QFileInfo(file).size() > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

QByteArray SoundServer::stopRecording()
{
    if (recorder_.state() == QProcess::NotRunning)
        return {};
    end(recorder_, 3000);
    QFile file(path("recording.raw"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::vector<std::int16_t> SoundServer::stopRecordingS16()
{
    const QByteArray raw = stopRecording();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(raw.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(raw[static_cast<qsizetype>(2 * i)]);
        const auto hi = static_cast<std::uint8_t>(raw[static_cast<qsizetype>(2 * i + 1)]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
}

void SoundServer::pointAlsa(const std::vector<std::pair<const char*, QByteArray>>& variables)
{
    releaseAlsa();
    for (const auto& [name, value] : variables) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                : std::nullopt});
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
