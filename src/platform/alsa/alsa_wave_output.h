#pragma once

#include "platform/wave_output.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

class QSocketNotifier;
class QTimer;
typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_pcm_sw_params snd_pcm_sw_params_t;

namespace tonkel {

// The wave-output component on an ALSA PCM ("default" unless told
// otherwise). It has no thread of its own: a precise timer and the PCM's
// poll descriptors wake it from the Qt event loop, so every fill call comes
// on the GUI thread between other events.
//
// The program's buffers are cut to bufferSize whatever period and ring the
// device takes. A buffer counts as finished once the device has played its
// last frame, by the play position the device reports (frames written less
// its delay), not once the device or a sound server has taken it: servers
// take data in bursts of their own quantum, the sound goes out evenly, and
// so do the fills. The program's buffers are all that is queued ahead of
// the play position; the device's ring is never filled with more.
//
// Where the device cannot pause, a pause drops what it holds and the
// component writes it again on resume, from a period before the play
// position it read just before the drop: a frame may repeat, none is lost.
// Underrun and suspend are recovered without a word; a device that keeps
// running dry without playing, or fails otherwise, ends the stream. The PCM name picks
// the device.
class AlsaWaveOutput final : public WaveOutput {
public:
    enum class PauseBy {
        Device, // the device's own pause where it has one, else as Drop
        Drop,   // drop what the device holds and write the unplayed part again
    };
    explicit AlsaWaveOutput(std::string pcmName = "default", PauseBy pauseBy = PauseBy::Device);
    ~AlsaWaveOutput() override;

    // Times the device ran dry or lost its data to a suspend and was started
    // again; each is a gap in the sound.
    std::int64_t underruns() const { return underruns_; }

    // What the device took, once open: frames per period and in its ring,
    // and whether it can pause by itself.
    unsigned long periodFrames() const { return period_; }
    unsigned long ringFrames() const { return ring_; }
    bool devicePauses() const { return canPause_; }

    // The time the component goes by: the steady clock, unless a test
    // drives a device of its own on a clock of its own.
    using Clock = std::chrono::steady_clock;
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

protected:
    bool openDevice(const WaveFormat& format, std::string& error) override;
    bool queueBuffer(int index, const std::int16_t* samples, int count, std::string& error) override;
    void startDevice(bool paused) override;
    void pauseDevice(bool paused) override;
    void closeDevice() override;
    void scheduleRefill() override;

private:
    struct Queued {
        int index;
        const std::uint8_t* data;
        std::int64_t frames;
        std::int64_t written = 0; // frames of it handed to the device
    };

    // Where the stream stands with the device. Suspension is kept apart:
    // a suspended device comes back in the state it was suspended in.
    enum class State {
        Filling,  // opened; the buffers are not all handed over yet
        Dropped,  // what the device held was dropped: prepare before the next write
        Prepared, // ready to take frames, not started
        Running,  // started since the last prepare (playing, paused or run dry)
    };

    // What one look at the device tells: the play position (the last one
    // known where it could not be read) and its error, if any.
    struct Reading {
        std::int64_t played;
        bool delayRead;        // played is the device's, not the last one known
        Clock::time_point at;  // when the delay was read
        int error;             // avail's error, else the delay's, else 0
    };

    // Forgets the last stream: nothing queued, positions and times afresh.
    void resetStream();
    int configure();
    void watchPollDescriptors();
    void closePcm();

    bool streaming() const { return state_ != State::Filling; }
    bool started() const { return state_ == State::Running; }

    // The device's events now, as ALSA reads them from the descriptors;
    // a negative error code where it cannot.
    int pollEvents(unsigned short& revents);
    void onPollEvent();
    void onWake();
    // Brings the component up to date with the device: reads the play
    // position, hands finished buffers back for refilling, writes what is
    // queued, starts the device where it stands idle, and arranges the
    // next wake-up.
    void pump(bool readPosition);
    void postPump();
    // Writes what is queued and starts the device, unless a pump is on.
    void resumeWriting();
    void pauseStream();
    void resumeStream();
    // Reads the play position and retires the buffers played; false where
    // the stream failed or waits for a suspended device.
    bool updatePlayPosition();
    Reading readPlayPosition();
    void notePlayed(std::int64_t played, Clock::time_point now);
    void retireUpTo(std::int64_t played);
    void deliverFinished();
    // Writes what the device takes now of `frames` frames; `done` says how
    // many. False: the stream failed.
    bool write(const std::uint8_t* data, std::int64_t frames, std::int64_t& done);
    bool writeQueued();
    bool startIfIdle();
    bool recover(int error);
    // Where a device that told it ran dry stopped playing.
    std::int64_t playedWhenDry() const;
    Clock::time_point now() const { return now_(); }
    // Counts the frames after `played` as not yet written; the device is
    // prepared to take them again right before the next write.
    void restartFrom(std::int64_t played);
    bool prepare();
    void fail(int error);
    void scheduleWakeup();
    bool waitingForRoom() const;
    void setAvailMin(unsigned long frames);

    std::string pcmName_;
    PauseBy pauseBy_;
    std::unique_ptr<QObject> context_; // owns notifiers and timers
    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_sw_params_t* swParams_ = nullptr;
    std::vector<pollfd> pollFds_;
    std::vector<QSocketNotifier*> notifiers_;
    QTimer* wake_ = nullptr; // when the head buffer should have been played

    unsigned long period_ = 0;
    unsigned long ring_ = 0;
    unsigned long availMin_ = 0;
    static constexpr int frameBytes_ = sizeof(std::int16_t);
    bool canPause_ = false;

    std::deque<Queued> queue_;
    std::deque<int> finished_;   // played to the end, not yet handed back
    std::vector<std::uint8_t> history_; // the last ring's worth of frames written
    std::vector<std::uint8_t> replay_;  // frames to write again before the queue
    std::int64_t replayed_ = 0;         // frames of it written
    // Device positions in frames since the last prepare.
    std::int64_t headPos_ = 0;    // first frame of the queue's head
    std::int64_t written_ = 0;    // next frame to write
    std::int64_t played_ = 0;     // last known play position
    std::int64_t everWritten_ = 0; // frames written in all: did a wake-up write any
    Clock::time_point playedAt_;  // when it was read (or the device resumed)
    Clock::time_point movedAt_;   // when it last moved (or the device started)
    Clock::time_point heardAt_;   // when it last moved while playing
    Clock::time_point startedAt_; // when the device was last started or resumed
    bool movedSinceStart_ = false; // it moved since the device was started or resumed

    State state_ = State::Filling;
    bool suspended_ = false;      // waiting for a suspended device to resume
    bool pumping_ = false;        // a pump is on: calls from within it write nothing
    bool pumpPosted_ = false;     // a pump waits in the event loop
    bool idleWake_ = false;       // the last poll wake-up found no room
    std::chrono::milliseconds stall_{0}; // added to the wait while the device does not move
    std::int64_t underruns_ = 0;
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

} // namespace tonkel
