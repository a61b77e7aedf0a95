#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tonkel::test {

// The sound servers a desktop runs and our sound tests record from.
enum class ServerKind { PulseAudio, PipeWire };

inline const char* nameOf(ServerKind kind)
{
    return kind == ServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}
inline std::ostream& operator<<(std::ostream& os, ServerKind kind) { return os << nameOf(kind); }

// A sound server of the test's own, in a private temporary directory, with
// one null sink that plays in real time and is the default. While it runs,
// this process's ALSA "default" PCM goes to it, and what the sink played can
// be recorded bit for bit: at the sink's own rate, format and channel count
// nothing is resampled or scaled.
//
// Everything it starts ends in stop(), in the destructor, or when the
// thread that started it ends (a killed test leaves nothing running).
class SoundServer {
public:
    struct Sink {
        int rate;
        QString format; // a PulseAudio sample format name: s16le, float32le, ...
        int channels;
        QString name;
    };
    // What the sound-card stream plays: 11025 Hz, signed 16-bit, mono.
    static Sink streamSink() { return {11025, QStringLiteral("s16le"), 1, QStringLiteral("tonkel_sink")}; }

    // A server of that kind; not yet started.
    static std::unique_ptr<SoundServer> create(ServerKind kind, Sink sink = streamSink());
    // Why a server of that kind cannot run on this machine (its programs or
    // its ALSA plugin are not installed); empty where it can. A server
    // whose parts are there but that does not come up is a failure, not this.
    static QString unavailableReason(ServerKind kind);

    explicit SoundServer(Sink sink);
    virtual ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    virtual ServerKind kind() const = 0;
    // False, with the reason in error(), when the server did not come up.
    virtual bool start() = 0;
    // Ends the server (and any recording); ALSA forgets it again.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // The process that plays: killing it takes the sound away.
    virtual qint64 processId() const = 0;
    // The frames the server moves through its graph at once, 0 where it has
    // no fixed quantum: a gap the server hears is a whole number of these.
    virtual int quantumFrames() const = 0;
    QString error() const { return error_; }
    const Sink& sink() const { return sink_; }
    // Cycles of its graph, since it started, in which the server found a
    // playing ALSA stream of this process too late and went on without its
    // quantum: the sink played those without the stream's frames, whatever
    // the stream did. 0 where the server does not say.
    virtual int streamCyclesDropped() const { return 0; }

    // Records what the sink plays from now until stopRecording(), with
    // `recorders` recorders side by side (0: none). Each is a client of the
    // server of its own: a stretch that only one of them lost was lost on
    // its way to that recorder, while one that all of them lost the sink
    // played so. True once every recorder has its first frames.
    bool startRecording(int recorders = 1);
    // The raw frames the first recorder recorded, in the sink's format.
    QByteArray stopRecording();
    // The same, read as signed 16-bit little-endian samples.
    std::vector<std::int16_t> stopRecordingS16();
    // What each recorder recorded, as signed 16-bit samples, in the order
    // they were started.
    std::vector<std::vector<std::int16_t>> stopRecordingsS16();

protected:
    // How this server's sink is recorded: a program that writes the raw
    // frames to its standard output.
    struct Recorder {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    virtual Recorder recorder() const = 0;
    // Ends the recorders, keeping what they wrote.
    void endRecorders();
    // Points this process's ALSA at the server: sets (or, for a null value,
    // unsets) the variables and makes ALSA read its configuration again.
    void pointAlsa(const std::vector<std::pair<const char*, QByteArray>>& variables);
    // Puts the variables back as they were.
    void releaseAlsa();
    // SIGTERM, then SIGKILL after `graceMs`.
    static void end(QProcess& process, int graceMs);
    // For QProcess::setChildProcessModifier: the child ends with the thread
    // that started it.
    static void endWithParent();
    static bool writeFile(const QString& path, const QByteArray& text);
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QString recordingPath(int recorder) const;

    Sink sink_;
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> recorders_;
    QString error_;

private:
    std::vector<QByteArray> stopRecordings();

    struct Saved {
        const char* name;
        std::optional<QByteArray> value;
    };
    std::vector<Saved> saved_;
};

// Raw signed 16-bit little-endian samples as numbers.
std::vector<std::int16_t> samplesS16(const QByteArray& raw);

// The name of a server kind as a test parameter's suffix.
struct ServerKindName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return nameOf(info.param);
    }
};

} // namespace tonkel::test

// Skips the running test where a server of `kind` cannot run here.
#define TONKEL_SKIP_UNLESS_SERVER_AVAILABLE(kind)                                                  \
    do {                                                                                           \
        const QString tonkelUnavailable = ::tonkel::test::SoundServer::unavailableReason(kind);    \
        if (!tonkelUnavailable.isEmpty())                                                          \
            GTEST_SKIP() << ::tonkel::test::nameOf(kind)                                           \
                         << " cannot run here: " << tonkelUnavailable.toStdString();               \
    } while (false)

// How a sound test begins: `server` (a std::unique_ptr<SoundServer>) takes
// the server `made`; the test is skipped where a server of its kind cannot
// run here, and fails where it does not come up or its `recorders` (see
// SoundServer::startRecording) do not start.
#define TONKEL_START_SERVER(server, made, recorders)                                               \
    do {                                                                                           \
        (server) = (made);                                                                         \
        TONKEL_SKIP_UNLESS_SERVER_AVAILABLE((server)->kind());                                     \
        ASSERT_TRUE((server)->start()) << (server)->error().toStdString();                        \
        ASSERT_TRUE((server)->startRecording(recorders)) << "the recorders did not start";         \
    } while (false)
