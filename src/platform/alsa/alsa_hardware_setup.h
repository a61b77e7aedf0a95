#pragma once

#include <alsa/asoundlib.h>

namespace tonkel {

// What a stream of ours asks of an ALSA device: signed 16-bit mono samples
// at `rate`, written interleaved as they lie in memory. The sizes are
// requests; the device takes what it can do near them.
struct AlsaStreamRequest {
    unsigned rate = 0;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t bufferFrames = 0;
};

// What the device took.
struct AlsaStreamSizes {
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t bufferFrames = 0;
    bool canPause = false;
};

// Sets the hardware parameters of the opened `pcm` and reads back what the
// device took. 0, or ALSA's negative error code.
int setUpAlsaHardware(snd_pcm_t* pcm, const AlsaStreamRequest& request, AlsaStreamSizes& taken);

} // namespace tonkel
