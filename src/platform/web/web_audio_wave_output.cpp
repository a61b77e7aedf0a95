/*
 * Plays the wave output's buffers through the page's TonkelAudio object. The EM_JS functions carry
 * calls to the script, and the exported C functions bring its reports back to the object whose
 * address was given at opening. open_ is the gate between the two: a report that arrives while it
 * is false is dropped, and closeDevice does nothing then.
 */
#include "platform/web/web_audio_wave_output.h"

#include <emscripten/emscripten.h>

#include <array>

namespace {

// A non-empty text from openStream means failure; it is copied into error, cut to errorSize bytes
// with the ending NUL.
EM_JS(int, tonkelWebAudioOpen, (tonkel::WebAudioWaveOutput* self, int rate, char* error, int errorSize), {
    const audio = globalThis['TonkelAudio'];
    let text;
    if (!audio) {
        text = 'tonkel_audio.js is not loaded';
    } else {
        text = audio.openStream(rate, {
            done: function(index) { _tonkel_web_audio_done(self, index); },
            failed: function(reason) {
                // Stored before the call, because the C++ side fetches the reason from here while
                // it handles the failure.
                audio.lastFailure = reason;
                _tonkel_web_audio_failed(self);
            },
        });
    }
    if (text) {
        stringToUTF8(text, error, errorSize);
        return 0;
    }
    return 1;
});

EM_JS(void, tonkelWebAudioFailure, (char* text, int size), {
    stringToUTF8(String(globalThis['TonkelAudio'].lastFailure || ""), text, size);
});

// The pointer is a byte address while HEAP16 counts 16-bit units, so address 4096 is index 2048.
// The subarray is a view of the program's memory, not a copy.
EM_JS(void, tonkelWebAudioQueue, (int index, const std::int16_t* samples, int count), {
    const first = samples >> 1;
    globalThis['TonkelAudio'].queue(index, HEAP16.subarray(first, first + count));
});

EM_JS(void, tonkelWebAudioStart, (int paused), { globalThis['TonkelAudio'].start(paused != 0); });
EM_JS(void, tonkelWebAudioPause, (int paused), { globalThis['TonkelAudio'].pause(paused != 0); });
EM_JS(void, tonkelWebAudioClose, (), { globalThis['TonkelAudio'].closeStream(); });
EM_JS(void, tonkelWebAudioPostRefill, (tonkel::WebAudioWaveOutput* self), {
    globalThis['TonkelAudio'].post(function() { _tonkel_web_audio_refill(self); });
});

// A description of the browser's fits easily; the component cuts it to 255
// characters.
constexpr int ErrorBytes = 1024;

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tonkel_web_audio_done(tonkel::WebAudioWaveOutput* output, int index)
{
    if (output->open_)
        output->bufferDone(index);
}

EMSCRIPTEN_KEEPALIVE void tonkel_web_audio_refill(tonkel::WebAudioWaveOutput* output)
{
    if (output->open_)
        output->refillWaiting();
}

EMSCRIPTEN_KEEPALIVE void tonkel_web_audio_failed(tonkel::WebAudioWaveOutput* output)
{
    // streamFailed closes the device, so a second failure report for the same stream ends here.
    if (!output->open_)
        return;
    std::array<char, ErrorBytes> text{};
    tonkelWebAudioFailure(text.data(), static_cast<int>(text.size()));
    output->streamFailed(text.data());
}

} // extern "C"

namespace tonkel {

// The base destructor does not close the device, and by then this override could no longer be
// reached.
WebAudioWaveOutput::~WebAudioWaveOutput() { closeDevice(); }

bool WebAudioWaveOutput::openDevice(const WaveFormat& format, std::string& error)
{
    std::array<char, ErrorBytes> text{};
    if (!tonkelWebAudioOpen(this, format.frameRate, text.data(), static_cast<int>(text.size()))) {
        error = text.data();
        return false;
    }
    // Set only on success, so a refused open leaves closeDevice nothing to do.
    open_ = true;
    return true;
}

// The script's queue gives no answer to check; failures arrive later through
// tonkel_web_audio_failed.
bool WebAudioWaveOutput::queueBuffer(int index, const std::int16_t* samples, int count, std::string&)
{
    tonkelWebAudioQueue(index, samples, count);
    return true;
}

void WebAudioWaveOutput::startDevice(bool paused) { tonkelWebAudioStart(paused ? 1 : 0); }

void WebAudioWaveOutput::pauseDevice(bool paused) { tonkelWebAudioPause(paused ? 1 : 0); }

void WebAudioWaveOutput::closeDevice()
{
    if (!open_)
        return;
    // Cleared first, so a report made from within closeStream would already be ignored.
    open_ = false;
    tonkelWebAudioClose();
}

void WebAudioWaveOutput::scheduleRefill() { tonkelWebAudioPostRefill(this); }

} // namespace tonkel
