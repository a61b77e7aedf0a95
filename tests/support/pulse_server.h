#pragma once

#include "support/sound_server.h"

namespace tonkel::test {

// A PulseAudio server of the test's own, in a private runtime and home
// directory. This process's ALSA "default" PCM reaches it through the pulse
// plugin; the sink's monitor is recorded with parec.
class PulseServer : public SoundServer {
public:
    static QString unavailableReason();

    explicit PulseServer(Sink sink = streamSink());
    ~PulseServer() override;

    ServerKind kind() const override { return ServerKind::PulseAudio; }
    bool start() override;
    void stop() override;
    bool running() const override;
    qint64 processId() const override;
    int quantumFrames() const override { return 0; }

    // "unix:<runtime dir>/native", as PULSE_SERVER takes it.
    QString address() const;

protected:
    Recorder recorder() const override;

private:
    bool waitUntilReady(int timeoutMs);
    QProcessEnvironment environment() const;

    QProcess server_;
};

} // namespace tonkel::test
