/*
 * Runs a private pulseaudio process and leads this process's ALSA to it. start() lays out the
 * directories, writes the configuration and a start-up script, launches the server, polls it with
 * pactl until the sink is listed, and changes the ALSA variables last. The server, pactl and parec
 * all get the same environment(), so they meet at one socket under dir_. stop() takes it all down
 * again and also serves a failed start and the destructor.
 */
#include "support/pulse_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace tonkel::test {

QString PulseServer::unavailableReason()
{
    // An empty result means that all three programs were found; otherwise the first one missing is
    // named.
    for (const char* program : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (script/bootstrap installs it)").arg(program);
    }
    return {};
}

PulseServer::PulseServer(Sink sink) : SoundServer(std::move(sink)) {}

// The server has to end here: the base destructor runs once server_ is gone, and only restores the
// ALSA variables.
PulseServer::~PulseServer() { stop(); }

QString PulseServer::address() const
{
    // Has to name the same socket as the one start() puts into the script.
    return QStringLiteral("unix:") + dir_.filePath(QStringLiteral("runtime/native"));
}

qint64 PulseServer::processId() const { return server_.processId(); }

bool PulseServer::running() const { return server_.state() == QProcess::Running; }

QProcessEnvironment PulseServer::environment() const
{
    // Nothing of the user's own session: no bus, no display, no config.
    QProcessEnvironment env;
    // PATH is the one value taken from the caller, with a fallback where it is unset.
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    // pactl and parec are given no server argument; this variable is how they find ours.
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    return env;
}

bool PulseServer::start()
{
    if (running())
        return true;
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return false;
    }
    QDir root(dir_.path());
    for (const char* sub : {"home", "runtime", "config/pulse", "state"})
        root.mkpath(QString::fromLatin1(sub));
    // mkpath leaves the mode to the umask; the directory that holds the socket is narrowed to its
    // owner, mode 0700.
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // flat-volumes off and the sink at 100 %: the stream's samples pass
    // unscaled. norewinds keeps the first samples of a new stream.
    writeFile(dir_.filePath(QStringLiteral("config/pulse/daemon.conf")),
              "flat-volumes = no\n");
    // The commands run from top to bottom, so the sink is loaded before it becomes the default and
    // gets its volume. 65536 is PulseAudio's 100 %.
    const QString script =
        QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                       "load-module module-null-sink sink_name=%2 rate=%3 format=%4 channels=%5 "
                       "norewinds=1\n"
                       "set-default-sink %2\n"
                       "set-sink-volume %2 65536\n")
            .arg(dir_.filePath(QStringLiteral("runtime/native")), sink_.name)
            .arg(sink_.rate)
            .arg(sink_.format)
            .arg(sink_.channels);
    const QString scriptPath = dir_.filePath(QStringLiteral("server.pa"));
    writeFile(scriptPath, script.toUtf8());

    server_.setProcessEnvironment(environment());
    // Without this a test that crashes would leave its server running.
    server_.setChildProcessModifier(endWithParent);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    // As root, pulseaudio warns and runs on; -n loads nothing but our script.
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                   QStringLiteral("--log-level=error"), QStringLiteral("--disable-shm=yes"),
                   QStringLiteral("-F"), scriptPath});
    // This covers the launch of the process alone; whether the server answers is waited for
    // separately below.
    if (!server_.waitForStarted(5000)) {
        error_ = QStringLiteral("pulseaudio did not start: ") + server_.errorString();
        return false;
    }
    // stop() leaves error_ as waitUntilReady set it, so the caller still learns the reason.
    if (!waitUntilReady(10000)) {
        stop();
        return false;
    }

    // Comes last because it changes the whole process: a start that fails returns before it.
    pointAlsa({{"PULSE_SERVER", address().toUtf8()}});
    return true;
}

bool PulseServer::waitUntilReady(int timeoutMs)
{
    // The deadline is looked at between rounds only, and one round may wait 3 s for pactl: with
    // 10000 ms, a round begun at 9.9 s can last until about 12.9 s.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!running()) {
            error_ = QStringLiteral("pulseaudio ended at start-up");
            return false;
        }
        QProcess pactl;
        pactl.setProcessEnvironment(environment());
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                              QStringLiteral("sinks")});
        // An answer alone is not enough: pactl must also exit with 0 and list our sink. Any other
        // outcome leads to another round after 50 ms.
        if (pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit &&
            pactl.exitCode() == 0 && pactl.readAllStandardOutput().contains(sink_.name.toUtf8()))
            return true;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("pulseaudio did not answer");
    return false;
}

void PulseServer::stop()
{
    // The recorders are clients of the server, so they end while it still runs. Their files can
    // still be collected with stopRecordings() afterwards.
    endRecorders();
    end(server_, 5000);
    releaseAlsa();
}

SoundServer::Recorder PulseServer::recorder() const
{
    // Format, rate and channels are the sink's own, so parec has nothing to convert. It writes raw
    // samples to its standard output, which startRecording() leads into a file.
    return {QStringLiteral("parec"),
                         {QStringLiteral("--device=") + sink_.name + QStringLiteral(".monitor"),
                          QStringLiteral("--raw"), QStringLiteral("--format=") + sink_.format,
                          QStringLiteral("--rate=") + QString::number(sink_.rate),
                          QStringLiteral("--channels=") + QString::number(sink_.channels),
                          QStringLiteral("--latency-msec=10")},
                         environment()};
}

} // namespace tonkel::test
