#include "platform/beep_sound_card.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace tonkel {
namespace {

constexpr unsigned LatencyUs = 100000;
constexpr snd_pcm_uframes_t ChunkFrames = 4800;

// Sample n of a sine of a whole-hertz frequency at SampleRate repeats every
// SampleRate samples, so its phase is an exact integer fraction.
std::int16_t sineSample(std::uint64_t frequencyHz, std::uint64_t n)
{
    constexpr std::uint64_t rate = BeepSoundCard::SampleRate;
    const std::uint64_t phase = (frequencyHz % rate) * (n % rate) % rate;
    const double value =
        std::sin(2.0 * std::numbers::pi * static_cast<double>(phase) / static_cast<double>(rate));
    return static_cast<std::int16_t>(std::lround(value * BeepSoundCard::Amplitude * 32767.0));
}

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports a missing card on stderr; for Beep that is no news, only
// the reason to try the next output.
class QuietAlsa {
public:
    QuietAlsa() : previous_(snd_lib_error) { snd_lib_error_set_handler(ignoreAlsaMessage); }
    ~QuietAlsa() { snd_lib_error_set_handler(previous_); }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    snd_lib_error_handler_t previous_;
};

} // namespace

BeepSoundCard::BeepSoundCard(std::string pcmName, BeepWait wait)
    : pcmName_(std::move(pcmName)), wait_(std::move(wait))
{
}

BeepSoundCard::~BeepSoundCard() { close(); }

bool BeepSoundCard::open()
{
    if (pcm_)
        return true;
    if (unavailable_)
        return false;
    // Tried once: a card that cannot be had would otherwise cost every
    // tone the time of asking again.
    unavailable_ = true;
    const QuietAlsa quiet;
    if (snd_pcm_open(&pcm_, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm_ = nullptr;
        return false;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SampleRate,
                           1, LatencyUs) < 0) {
        close();
        return false;
    }
    unavailable_ = false;
    return true;
}

void BeepSoundCard::close()
{
    if (pcm_)
        snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

bool BeepSoundCard::sound(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    const auto start = std::chrono::steady_clock::now();
    if (!open())
        return false;

    const std::uint64_t frames = std::uint64_t{SampleRate} * durationMs / 1000;
    std::vector<std::int16_t> chunk(ChunkFrames);
    std::uint64_t written = 0;
    bool failed = snd_pcm_prepare(pcm_) < 0;
    while (!failed && written < frames) {
        const snd_pcm_uframes_t count =
            static_cast<snd_pcm_uframes_t>(std::min<std::uint64_t>(ChunkFrames, frames - written));
        for (snd_pcm_uframes_t i = 0; i < count; ++i)
            chunk[i] = sineSample(frequencyHz, written + i);
        snd_pcm_sframes_t result = snd_pcm_writei(pcm_, chunk.data(), count);
        if (result < 0)
            result = snd_pcm_recover(pcm_, static_cast<int>(result), 1);
        if (result < 0)
            failed = true;
        else
            written += static_cast<std::uint64_t>(result);
    }
    if (!failed)
        failed = snd_pcm_drain(pcm_) < 0;
    if (!failed)
        return true;

    // Nothing written yet: let the next way have the tone. Otherwise the tone
    // was cut short; its time must still pass.
    snd_pcm_drop(pcm_);
    close();
    unavailable_ = true;
    if (written == 0)
        return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (elapsed.count() < durationMs)
        wait_(static_cast<std::uint32_t>(durationMs - elapsed.count()));
    return true;
}

} // namespace tonkel
