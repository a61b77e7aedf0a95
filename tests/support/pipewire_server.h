#pragma once

#include "support/sound_server.h"

namespace tonkel::test {

// A PipeWire server of the test's own: pipewire with a configuration of
// ours (a null sink and a graph clocked at a fixed rate and quantum),
// WirePlumber to link the streams, and a D-Bus session bus for WirePlumber,
// all in a private runtime directory. This process's ALSA "default" PCM
// reaches it through PipeWire's ALSA plugin, named in a private
// HOME/.asoundrc; the system's ALSA configuration is left as it is. What
// the sink plays is recorded with pw-record.
class PipeWireServer : public SoundServer {
public:
    // How the server's graph runs. At the sink's own rate nothing is
    // resampled, and the recording is exact.
    struct Graph {
        int rate = 0; // 0: the sink's rate
        int quantum = 256;
    };

    // Where PipeWire's ALSA plugin (libasound_module_pcm_pipewire.so) is:
    // $TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR, else where script/bootstrap unpacks
    // it, else the system's ALSA plugin directory. Empty where none is.
    static QString alsaPluginDir();
    static QString unavailableReason();

    explicit PipeWireServer(Sink sink = streamSink());
    PipeWireServer(Sink sink, Graph graph);
    ~PipeWireServer() override;

    ServerKind kind() const override { return ServerKind::PipeWire; }
    bool start() override;
    void stop() override;
    bool running() const override;
    qint64 processId() const override;
    int quantumFrames() const override { return graph_.quantum; }
    int streamCyclesDropped() const override;

    const Graph& graph() const { return graph_; }

protected:
    Recorder recorder() const override;

private:
    bool startBus();
    bool waitUntilReady(int timeoutMs);
    QProcessEnvironment environment() const;
    QString logTail() const;

    Graph graph_;
    QProcess bus_;
    QProcess pipewire_;
    QProcess sessionManager_;
    QString busAddress_;
};

} // namespace tonkel::test
