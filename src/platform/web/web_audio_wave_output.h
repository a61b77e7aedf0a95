#pragma once

#include "platform/wave_output.h"

#include <string>

namespace tonkel {
class WebAudioWaveOutput;
}

// The page's script reports back through these, on the page's thread.
extern "C" {
void tonkel_web_audio_done(tonkel::WebAudioWaveOutput* output, int index);
void tonkel_web_audio_refill(tonkel::WebAudioWaveOutput* output);
void tonkel_web_audio_failed(tonkel::WebAudioWaveOutput* output);
}

namespace tonkel {

// The wave output through Web Audio (tonkel_audio.js): an AudioContext at
// the stream's rate whose AudioWorklet plays the buffers in order and
// reports each one played; the report comes as a message on the page's
// thread, and the refill runs from it. A pause holds the worklet where it
// is, mid-buffer if need be, and keeps every queued sample.
//
// A page may make sound only after a click or key: until then the context
// does not run, the buffers stay queued, and the first gesture starts it.
class WebAudioWaveOutput final : public WaveOutput {
public:
    WebAudioWaveOutput() = default;
    ~WebAudioWaveOutput() override;

protected:
    bool openDevice(const WaveFormat& format, std::string& error) override;
    bool queueBuffer(int index, const std::int16_t* samples, int count, std::string& error) override;
    void startDevice(bool paused) override;
    void pauseDevice(bool paused) override;
    void closeDevice() override;
    void scheduleRefill() override;

private:
    friend void ::tonkel_web_audio_done(WebAudioWaveOutput*, int);
    friend void ::tonkel_web_audio_refill(WebAudioWaveOutput*);
    friend void ::tonkel_web_audio_failed(WebAudioWaveOutput*);

    bool open_ = false;
};

} // namespace tonkel
