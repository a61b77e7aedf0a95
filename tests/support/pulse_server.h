#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace tonkel::test {

// A PulseAudio server of the test's own, in a private runtime and home
// directory, with one null sink that plays in real time and is the default.
// While it runs, this process's ALSA "default" PCM goes to it (through the
// pulse plugin), and the sink's monitor can be recorded bit for bit: at the
// sink's own rate, format and channel count nothing is resampled or scaled.
//
// The server is started by start() and stopped by its process id in stop()
// or the destructor; nothing is left running.
class PulseServer {
public:
    struct Sink {
        int rate;
        QString format; // a PulseAudio sample format name: s16le, float32le, ...
        int channels;
        QString name;
    };
    // What the sound-card stream plays: 11025 Hz, signed 16-bit, mono.
    static Sink streamSink() { return {11025, QStringLiteral("s16le"), 1, QStringLiteral("tonkel_sink")}; }

    explicit PulseServer(Sink sink = streamSink());
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False, with the reason in error(), when the server did not come up.
    bool start();
    // Ends the server (and any recording); ALSA forgets it again.
    void stop();
    bool running() const;
    qint64 processId() const;
    QString error() const { return error_; }
    const Sink& sink() const { return sink_; }
    // "unix:<runtime dir>/native", as PULSE_SERVER takes it.
    QString address() const;

    // Records the sink's monitor from now until stopRecording().
    bool startRecording();
    // The raw frames recorded, in the sink's format.
    QByteArray stopRecording();
    // The same, read as signed 16-bit little-endian samples.
    std::vector<std::int16_t> stopRecordingS16();

private:
    bool waitUntilReady(int timeoutMs);
    QProcessEnvironment environment() const;

    Sink sink_;
    QTemporaryDir dir_;
    QProcess server_;
    QProcess recorder_;
    QString error_;
    QByteArray previousPulseServer_;
    bool hadPulseServer_ = false;
    bool pointedAlsa_ = false;
};

} // namespace tonkel::test
