#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tonkel {

// What a stream carries: signed 16-bit mono samples at frameRate, handed to
// the device in buffers of framesPerBuffer.
struct WaveFormat {
    std::int32_t frameRate = 0;
    std::int32_t framesPerBuffer = 0;
    bool operator==(const WaveFormat&) const = default;
};

// What a fill call is told about the stream it fills.
struct FillCall {
    std::int32_t frameRate;
    // Buffers filled since beginPlayback: the one being filled is buffer
    // number filledCount of the stream, counted from 0. Wraps in 32 bits.
    std::int32_t filledCount;
    // Buffers filled and not yet played; 3 in steady streaming.
    std::int32_t pendingCount;
};

// The wave-output component: a ring of BufferCount buffers that circulate
// between the program and an output device. The owner fills them in
// onFillBuffer; the device plays them in order and hands each one back for
// refilling once it has been heard. Everything runs on the GUI thread.
//
// No fill call comes while the stream is paused: a buffer whose end the
// device reports during a pause (or that it had played just before, with
// the report still on its way) is refilled after the resume, from the
// event loop, with whatever the owner plays at that moment.
//
// Subclasses supply the device; this class keeps the contract: the fill
// calls and their order, filledCount and pendingCount, and isPaused.
class WaveOutput {
public:
    static constexpr int BufferCount = 4;

    // `samples` has room for `count` samples on entry; on return `count` is
    // how many of them to play. True queues the buffer, false leaves it out.
    using FillHandler = std::function<bool(const FillCall& call, std::int16_t* samples, std::int32_t& count)>;
    // The device failed while streaming, with its reason; the stream has ended.
    using FailureHandler = std::function<void(const std::string& reason)>;

    WaveOutput() = default;
    virtual ~WaveOutput() = default;
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    FillHandler onFillBuffer;
    FailureHandler onFailure;

    // Opens the device for `format`, fills every buffer in order and starts
    // playing (paused at once if isPaused is set). False: nothing plays and
    // lastErrorText says why.
    bool beginPlayback(const WaveFormat& format);
    const WaveFormat& format() const { return format_; }

    bool isPaused() const { return paused_; }
    // True pauses at once and keeps the queued buffers queued; false
    // resumes where it stopped. Without a running stream it is only recorded.
    void setPaused(bool paused);

    std::int32_t filledCount() const { return filledCount_; }
    std::int32_t pendingCount() const { return pendingCount_; }
    // UTF-8, at most 255 characters.
    const std::string& lastErrorText() const { return lastErrorText_; }

    bool isActive() const { return active_; }

protected:
    // Opens the device for `format`; false with a reason.
    virtual bool openDevice(const WaveFormat& format, std::string& error) = 0;
    // Hands buffer `index` with `count` samples to the device. The samples
    // stay where they are until the buffer is done or the device closed.
    virtual bool queueBuffer(int index, const std::int16_t* samples, int count, std::string& error) = 0;
    // Starts playing what is queued; called once, after the first fills.
    virtual void startDevice(bool paused) = 0;
    virtual void pauseDevice(bool paused) = 0;
    // The device is gone for good: no buffer will finish any more.
    virtual void closeDevice() {}
    // Buffers finished during a pause wait for their fill; arrange for
    // refillWaiting() to run from the event loop (never from inside
    // setPaused, which runs in the owner's own handler).
    virtual void scheduleRefill() = 0;

    // For subclasses: the device has played buffer `index` to its end.
    void bufferDone(int index);
    // For subclasses, from the event loop: fills the buffers that finished
    // while paused, oldest first, unless paused again meanwhile.
    void refillWaiting();
    // For subclasses: the device failed while streaming; the stream ends
    // and the owner hears of it through onFailure.
    void streamFailed(const std::string& error);

private:
    bool fill(int index);

    WaveFormat format_;
    std::vector<std::vector<std::int16_t>> buffers_;
    std::vector<int> waiting_; // finished while paused, not yet filled
    std::int32_t filledCount_ = 0;
    std::int32_t pendingCount_ = 0;
    std::string lastErrorText_;
    bool paused_ = false;
    bool active_ = false;
    bool streaming_ = false; // beginPlayback has answered true
};

} // namespace tonkel
