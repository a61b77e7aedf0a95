#include "platform/alsa/alsa_hardware_setup.h"

namespace tonkel {

int setUpAlsaHardware(snd_pcm_t* pcm, const AlsaStreamRequest& request, AlsaStreamSizes& taken)
{
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0)
        return err;
    // A card without the stream's rate gets it converted, not refused.
    if ((err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, 1)) < 0)
        return err;
    if ((err = snd_pcm_hw_params_set_rate(pcm, hw, request.rate, 0)) < 0)
        return err;
    // Requests only: a device that cannot come near them still gets its
    // parameters set, and the caller works with what it took.
    snd_pcm_uframes_t period = request.periodFrames;
    snd_pcm_uframes_t buffer = request.bufferFrames;
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        return err;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    taken = {period, buffer, snd_pcm_hw_params_can_pause(hw) == 1};
    return 0;
}

} // namespace tonkel
