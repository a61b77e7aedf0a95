#pragma once

#include "platform/beeper.h"

namespace tonkel {

// The Beep service on the page: each tone is a sine in the audio worklet
// (tonkel_audio.js), queued right behind the one before it on the audio
// clock, so the tones of a playback join without a gap. beep() holds its
// caller (emscripten's Asyncify) until the tone has played, less a short
// lead that lets the next call queue its tone in time; a playback's first
// tone starts after that lead. A tone above half the stream's frame rate
// (the run table's 20000 Hz rest) sounds as silence, as it would to the
// ear. Nothing else of the program runs while beep() waits.
class WebBeeper final : public Beeper {
public:
    explicit WebBeeper(int frameRate = 11025) : frameRate_(frameRate) {}
    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

private:
    int frameRate_;
};

} // namespace tonkel
