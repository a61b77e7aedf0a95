/*
 * Runs a private PipeWire server with its own D-Bus bus, WirePlumber and a null sink, all kept in
 * a temporary folder. start() writes the configuration, then brings up the bus, pipewire and
 * WirePlumber in that order, waits until the sink is the default, and only then points ALSA at the
 * server. stop() ends them in the reverse order and also clears up after a start that failed
 * half-way. The child processes share environment(), which keeps them on this server, and a failed
 * start leaves its reason in error_.
 */
#include "support/pipewire_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <dlfcn.h>

namespace tonkel::test {
namespace {

const QString PluginFile = QStringLiteral("libasound_module_pcm_pipewire.so");

// pw-record's names of the sample formats the sinks use.
QString pipeWireFormat(const QString& pulseFormat)
{
    if (pulseFormat == QLatin1String("float32le"))
        return QStringLiteral("f32");
    if (pulseFormat == QLatin1String("s32le"))
        return QStringLiteral("s32");
    if (pulseFormat == QLatin1String("s24le"))
        return QStringLiteral("s24");
    if (pulseFormat == QLatin1String("u8"))
        return QStringLiteral("u8");
    // Every other name, s16le among them, is recorded as s16.
    return QStringLiteral("s16");
}

} // namespace

QString PipeWireServer::alsaPluginDir()
{
    QStringList candidates;
    // The first folder that holds the plugin wins, so the variable goes ahead of the two places
    // compiled in. Set but empty, it is passed over below.
    if (qEnvironmentVariableIsSet("TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR"))
        candidates << qEnvironmentVariable("TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR");
    candidates << QStringLiteral(TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR) << QStringLiteral(TONKEL_SYSTEM_ALSA_PLUGIN_DIR);
    for (const QString& dir : candidates) {
        if (!dir.isEmpty() && QFileInfo::exists(dir + QLatin1Char('/') + PluginFile))
            return dir;
    }
    return {};
}

QString PipeWireServer::unavailableReason()
{
    // An empty result means that the server can be started. The programs are looked up on this
    // process's PATH, the same one environment() hands to the children.
    for (const char* program : {"pipewire", "wireplumber", "pw-record", "pw-metadata", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (script/bootstrap installs it)").arg(program);
    }
    if (alsaPluginDir().isEmpty())
        return QStringLiteral("PipeWire's ALSA plugin %1 is in none of %2, %3 (script/bootstrap "
                              "unpacks it; TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR names another place)")
            .arg(PluginFile, QStringLiteral(TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR),
                 QStringLiteral(TONKEL_SYSTEM_ALSA_PLUGIN_DIR));
    return {};
}

PipeWireServer::PipeWireServer(Sink sink) : PipeWireServer(std::move(sink), Graph()) {}

PipeWireServer::PipeWireServer(Sink sink, Graph graph) : SoundServer(std::move(sink)), graph_(graph)
{
    // A rate of 0 stands for the sink's own. It is settled here because start() writes the number
    // straight into the configuration.
    if (graph_.rate == 0)
        graph_.rate = sink_.rate;
}

// The processes have to end while the QProcess members still exist.
PipeWireServer::~PipeWireServer() { stop(); }

qint64 PipeWireServer::processId() const { return pipewire_.processId(); }

// Speaks of the pipewire process alone; the bus and WirePlumber may be in another state.
bool PipeWireServer::running() const { return pipewire_.state() == QProcess::Running; }

QProcessEnvironment PipeWireServer::environment() const
{
    // Nothing of the user's own session: no bus but ours, no display, no config.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), path("home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    env.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), path("runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
    // Empty before startBus() and after stop(). startBus() sets the address before it calls this,
    // so the processes started from then on get it.
    if (!busAddress_.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    return env;
}

int PipeWireServer::streamCyclesDropped() const
{
    // "(ALSA Playback-41) client too slow! rate:256/11025 pos:29184 status:triggered"
    QFile file(path("pipewire.log"));
    // No log yet means that no server has run, so nothing was dropped.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // A line with both parts adds 1. The first part leaves out late clients of other kinds,
        // such as the recorders. The lines are there only because start() sets log.level to 3.
        count += line.contains("(ALSA Playback-") && line.contains("client too slow");
    }
    return count;
}

QString PipeWireServer::logTail() const
{
    QString text;
    for (const char* name : {"pipewire.log", "wireplumber.log"}) {
        QFile file(path(name));
        // A log that was never written is skipped, so this also works when start-up failed early.
        // The last 2000 bytes of each log are taken.
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n%1: %2").arg(QLatin1String(name),
                                                   QString::fromLocal8Bit(file.readAll().right(2000)));
    }
    return text;
}

bool PipeWireServer::startBus()
{
    busAddress_ = QStringLiteral("unix:path=") + path("runtime/bus");
    bus_.setProcessEnvironment(environment());
    bus_.setChildProcessModifier(endWithParent);
    bus_.setStandardErrorFile(path("dbus.log"));
    // With --nofork the daemon stays the process that bus_ holds, so stop() can end it. The
    // address goes to standard output, which therefore has to remain a pipe: the loop below waits
    // for that line.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=") + busAddress_, QStringLiteral("--print-address=1")});
    // It prints its address once it listens.
    const QDeadlineTimer deadline(5000);
    while (!bus_.canReadLine()) {
        // One deadline covers all rounds. The wait also fails at once when the daemon could not be
        // started, so a broken start does not cost the full 5 s.
        if (deadline.hasExpired() || !bus_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            error_ = QStringLiteral("dbus-daemon did not start: ") + bus_.errorString();
            return false;
        }
    }
    return true;
}

bool PipeWireServer::start()
{
    // A second call changes nothing: the files of a running server are not rewritten.
    if (running())
        return true;
    if (const QString why = unavailableReason(); !why.isEmpty()) {
        error_ = why;
        return false;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return false;
    }
    QDir root(dir_.path());
    for (const char* sub : {"home", "runtime", "config/wireplumber/main.lua.d",
                            "config/wireplumber/bluetooth.lua.d", "state"})
        root.mkpath(QString::fromLatin1(sub));
    // The XDG rules ask for a runtime folder that only its owner can enter. The sockets of the bus
    // and of pipewire are made in it, so this comes before either starts.
    QFile::setPermissions(path("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // One driver clocks the graph at a fixed rate and quantum; the null sink
    // takes the stream at its own rate, format and channel count. The graph
    // runs at real-time priority where the system allows it, as on a
    // desktop: a cycle that comes late loses a quantum. The server tells of
    // each client that came too late among its information lines; a server
    // without real-time rights warns, to the log alone.
    const QString config =
        QStringLiteral(
            "context.properties = {\n"
            "    core.daemon = true\n"
            "    core.name = pipewire-0\n"
            "    default.clock.rate = %1\n"
            "    default.clock.allowed-rates = [ %1 ]\n"
            "    default.clock.quantum = %2\n"
            "    default.clock.min-quantum = %2\n"
            "    default.clock.max-quantum = %2\n"
            "    support.dbus = false\n"
            "    mem.allow-mlock = false\n"
            "    log.level = 3\n"
            "}\n"
            "context.spa-libs = {\n"
            "    audio.convert.* = audioconvert/libspa-audioconvert\n"
            "    support.* = support/libspa-support\n"
            "}\n"
            "context.modules = [\n"
            "    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }\n"
            "    { name = libpipewire-module-protocol-native }\n"
            "    { name = libpipewire-module-access args = { } }\n"
            "    { name = libpipewire-module-metadata }\n"
            "    { name = libpipewire-module-spa-node-factory }\n"
            "    { name = libpipewire-module-client-node }\n"
            "    { name = libpipewire-module-adapter }\n"
            "    { name = libpipewire-module-link-factory }\n"
            "    { name = libpipewire-module-session-manager }\n"
            "]\n"
            "context.objects = [\n"
            "    { factory = spa-node-factory\n"
            "        args = { factory.name = support.node.driver node.name = Dummy-Driver\n"
            "                 node.group = pipewire.dummy priority.driver = 20000 } }\n"
            "    { factory = adapter\n"
            "        args = { factory.name = support.null-audio-sink node.name = \"%3\"\n"
            "                 node.description = \"%3\" media.class = Audio/Sink\n"
            "                 audio.rate = %4 audio.channels = %5 %6\n"
            "                 monitor.channel-volumes = false } }\n"
            "]\n")
            .arg(graph_.rate)
            .arg(graph_.quantum)
            .arg(sink_.name)
            .arg(sink_.rate)
            .arg(sink_.channels)
            .arg(sink_.channels == 1   ? QStringLiteral("audio.position = [ MONO ]")
                 : sink_.channels == 2 ? QStringLiteral("audio.position = [ FL FR ]")
                                       : QString());
    // Each arg() fills the lowest marker left, so the calls must stay in the order %1 to %6. %2
    // stands for the default, least and largest quantum alike, which pins it. A sink of 6 channels
    // gets audio.channels = 6 and no audio.position, as %6 is then empty.
    writeFile(path("pipewire.conf"), config.toUtf8());
    // WirePlumber only links streams here: no devices of the machine.
    writeFile(path("config/wireplumber/main.lua.d/51-tonkel-test.lua"),
              "alsa_monitor.enabled = false\n"
              "v4l2_monitor.enabled = false\n"
              "libcamera_monitor.enabled = false\n");
    writeFile(path("config/wireplumber/bluetooth.lua.d/51-tonkel-test.lua"),
              "bluez_monitor.enabled = false\n");
    // Cannot be empty here, as unavailableReason() has already looked for the plugin.
    const QString plugins = alsaPluginDir();
    // ALSA unloads the plugin, and with it libpipewire, when the last stream
    // closes. Kept loaded, what libpipewire keeps for good until the process
    // ends is still known to the leak checker as libpipewire's.
    static void* const keptLoaded =
        dlopen(QFile::encodeName(plugins + QLatin1Char('/') + PluginFile).constData(), RTLD_NOW | RTLD_NODELETE);
    // Being static, the load happens at the first start() in this process alone; later servers go
    // on with the same handle.
    Q_UNUSED(keptLoaded);
    // The type lines tell ALSA where the plugins lie, and the default lines send a program that
    // opens "default" to PipeWire. ALSA finds this file through HOME, which pointAlsa() is given
    // at the end of start().
    writeFile(path("home/.asoundrc"),
              QStringLiteral("pcm_type.pipewire { lib \"%1/libasound_module_pcm_pipewire.so\" }\n"
                             "ctl_type.pipewire { lib \"%1/libasound_module_ctl_pipewire.so\" }\n"
                             "pcm.!default { type pipewire }\n"
                             "ctl.!default { type pipewire }\n")
                  .arg(plugins)
                  .toUtf8());

    // Comes before the other two, whose environment() must already carry the bus address.
    if (!startBus()) {
        stop();
        return false;
    }
    // Standard output is thrown away, while standard error goes to a log for each, which logTail()
    // and streamCyclesDropped() read.
    for (QProcess* p : {&pipewire_, &sessionManager_}) {
        p->setProcessEnvironment(environment());
        p->setChildProcessModifier(endWithParent);
        p->setStandardOutputFile(QProcess::nullDevice());
    }
    pipewire_.setStandardErrorFile(path("pipewire.log"));
    pipewire_.start(QStringLiteral("pipewire"), {QStringLiteral("-c"), path("pipewire.conf")});
    if (!pipewire_.waitForStarted(5000)) {
        error_ = QStringLiteral("pipewire did not start: ") + pipewire_.errorString();
        stop();
        return false;
    }
    // WirePlumber gives up if pipewire does not listen yet.
    const QDeadlineTimer listening(5000);
    // The socket is named after core.name in the configuration above; a change there has to be
    // made here too. Running out of time sets no error at this point, since waitUntilReady()
    // decides whether the start succeeded.
    while (!QFileInfo::exists(path("runtime/pipewire-0")) && running() && !listening.hasExpired())
        QThread::msleep(5);
    sessionManager_.setStandardErrorFile(path("wireplumber.log"));
    sessionManager_.start(QStringLiteral("wireplumber"), QStringList());
    if (!sessionManager_.waitForStarted(5000)) {
        error_ = QStringLiteral("wireplumber did not start: ") + sessionManager_.errorString();
        stop();
        return false;
    }
    if (!waitUntilReady(15000)) {
        // waitUntilReady() has set the reason; the ends of the logs are added after it.
        error_ += logTail();
        stop();
        return false;
    }

    // The pulse plugin's hook, read before our .asoundrc, looks for a
    // PulseAudio server: none answers at this address, and none is spawned.
    pointAlsa({{"HOME", path("home").toLocal8Bit()},
               {"PIPEWIRE_RUNTIME_DIR", path("runtime").toLocal8Bit()},
               {"PULSE_SERVER", (QStringLiteral("unix:") + path("runtime/no-pulseaudio")).toLocal8Bit()}});
    return true;
}

bool PipeWireServer::waitUntilReady(int timeoutMs)
{
    // WirePlumber names the default sink once it has taken over the graph:
    // from then on it links every new stream.
    const QDeadlineTimer deadline(timeoutMs);
    // The deadline is looked at between rounds only. A round may wait 2 s for pw-metadata and 1 s
    // more after killing it, so the call can outlast timeoutMs by about 3 s.
    while (!deadline.hasExpired()) {
        if (!running() || sessionManager_.state() != QProcess::Running) {
            error_ = QStringLiteral("pipewire or wireplumber ended at start-up");
            return false;
        }
        QProcess metadata;
        metadata.setProcessEnvironment(environment());
        metadata.start(QStringLiteral("pw-metadata"),
                       {QStringLiteral("-n"), QStringLiteral("default"), QStringLiteral("0"),
                        QStringLiteral("default.audio.sink")});
        // The name is compared with its quotes: a sink called "test" is not taken for found when
        // the answer says "test2". Output without the name just leads to another round.
        if (metadata.waitForFinished(2000) && metadata.exitStatus() == QProcess::NormalExit &&
            metadata.readAllStandardOutput().contains("\"" + sink_.name.toUtf8() + "\""))
            return true;
        // Still running after the 2 s, it is killed and waited for, so that the next round does
        // not start beside it.
        if (metadata.state() != QProcess::NotRunning) {
            metadata.kill();
            metadata.waitForFinished(1000);
        }
        QThread::msleep(20);
    }
    error_ = QStringLiteral("WirePlumber did not name the sink as default within %1 ms").arg(timeoutMs);
    return false;
}

// Runs after a failed start and again from the destructor, so each step has to bear having nothing
// to end or release.
void PipeWireServer::stop()
{
    // Clients go before the server they are connected to, and the bus goes last because the other
    // two were started with its address.
    endRecorders();
    end(sessionManager_, 3000);
    end(pipewire_, 5000);
    end(bus_, 3000);
    busAddress_.clear();
    releaseAlsa();
}

// Only describes the command: program, arguments and environment. It asks for the sink's own rate,
// channel count and format, so the recording needs no conversion, and the final "-" sends the
// samples to standard output.
SoundServer::Recorder PipeWireServer::recorder() const
{
    // The recorder's stream too runs at real-time priority where allowed:
    // late, it would lose quanta of the recording.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PIPEWIRE_CONFIG_NAME"), QStringLiteral("client-rt.conf"));
    // stream.capture.sink: record what the sink plays, as a monitor.
    return {QStringLiteral("pw-record"),
                         {QStringLiteral("--target"), sink_.name, QStringLiteral("-P"),
                          QStringLiteral("{ stream.capture.sink = true }"), QStringLiteral("--rate"),
                          QString::number(sink_.rate), QStringLiteral("--channels"),
                          QString::number(sink_.channels), QStringLiteral("--format"),
                          pipeWireFormat(sink_.format), QStringLiteral("--latency"),
                          QStringLiteral("256"), QStringLiteral("-")},
                         env};
}

} // namespace tonkel::test
