#pragma once

#include "platform/beep_output.h"

#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace tonkel {

// A sine tone through the sound card, on an ALSA stream of its own that is
// opened at the first tone and kept. It runs at 48000 Hz so that the rest
// tone of 20000 Hz stays above hearing instead of folding down into an
// audible one, as it would at a lower rate.
class BeepSoundCard final : public BeepOutput {
public:
    static constexpr unsigned SampleRate = 48000;
    static constexpr double Amplitude = 0.5; // of full scale

    explicit BeepSoundCard(std::string pcmName = "default", BeepWait wait = waitMilliseconds);
    ~BeepSoundCard() override;
    BeepSoundCard(const BeepSoundCard&) = delete;
    BeepSoundCard& operator=(const BeepSoundCard&) = delete;

    // Writes the whole tone, then waits until the card has played it.
    bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

private:
    bool open();
    void close();

    std::string pcmName_;
    BeepWait wait_;
    snd_pcm_t* pcm_ = nullptr;
    bool unavailable_ = false;
};

} // namespace tonkel
