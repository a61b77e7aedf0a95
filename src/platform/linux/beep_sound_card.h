#pragma once

#include "platform/linux/beep_output.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tonkel {

// A sine tone through the sound card. It runs at 48000 Hz so that the rest
// tone of 20000 Hz stays above hearing instead of folding down into an
// audible one, as it would at a lower rate.
//
// The tones of one playback, the Beep calls made before control is back in
// the event loop, go into one running stream, each queued right behind the
// last, so they join as tones on a speaker do: no silence between them, and
// where the frequency stays the sine simply goes on. sound() returns when
// its tone has nearly played, leaving a short lead queued so that the next
// tone is appended in time. Once the event loop runs again (or when no next
// tone came in time) the last tone's final milliseconds fade to zero, the
// stream plays out and is closed.
//
// The stream lives on a thread of its own that only moves samples: ALSA's
// plugins for PulseAudio and PipeWire wait for their server inside open,
// start, prepare, drop and close, without any bound, so a stalled server
// would otherwise freeze the window. The caller waits for that thread only
// with bounds: a stream that cannot be opened in time, or that stops
// playing, is given up, and the next output takes the tones.
class BeepSoundCard final : public BeepOutput {
public:
    static constexpr unsigned SampleRate = 48000;
    static constexpr double Amplitude = 0.5; // of full scale
    static constexpr std::uint64_t FramesPerMs = SampleRate / 1000;
    // The last tone of a playback fades to zero over its final 3 ms.
    static constexpr std::uint64_t FadeFrames = 3 * FramesPerMs;
    // What is still queued of a tone when sound() returns: enough for the
    // server to keep playing while the next tone is appended, also when the
    // Beep loop's thread comes back late. On a busy two-core machine it came
    // back up to 50 ms late now and then, and with 40 ms queued the stream
    // then ran short of a server cycle and PipeWire played a hole. It is no
    // delay at Start: the first tone plays as soon as it is written.
    static constexpr std::uint64_t LeadFrames = 100 * FramesPerMs;

    struct Bounds {
        // To open and set up the stream; past it the device counts as busy.
        std::chrono::milliseconds open{1000};
        // Past a tone's time, before the stream counts as stalled.
        std::chrono::milliseconds stall{500};
    };

    explicit BeepSoundCard(std::string pcmName = "default", BeepWait wait = waitMilliseconds);
    BeepSoundCard(std::string pcmName, BeepWait wait, Bounds bounds);
    ~BeepSoundCard() override;
    BeepSoundCard(const BeepSoundCard&) = delete;
    BeepSoundCard& operator=(const BeepSoundCard&) = delete;

    // Queues the tone behind the ones before it and returns when it has
    // nearly played. False, at once, when no stream can be had.
    bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

    // Ends the playback: the last tone fades out and the stream plays out
    // and closes, without waiting here. Happens by itself once control is
    // back in the event loop.
    void endPlayback();

    // Waits, at most `bound`, until the stream of the last playback has
    // played out and closed, and one given up has come back from ALSA.
    // True when they have (or there were none).
    bool waitUntilClosed(std::chrono::milliseconds bound);

    // How often the stream of the last playback ran dry before its tones
    // were through, so far: each time, the sound stopped for a moment.
    int underruns() const;

    class Stream;

private:
    bool startPlayback();
    void giveUp();

    std::string pcmName_;
    BeepWait wait_;
    Bounds bounds_;
    std::shared_ptr<Stream> stream_;
    // A stream given up while its thread was stuck in ALSA; while that
    // thread has not come back, no new stream is tried.
    std::shared_ptr<Stream> stuck_;
    // The playback went on without the sound card after a failure.
    bool givenUp_ = false;
    bool endPosted_ = false;
    QObject endContext_;
};

} // namespace tonkel
