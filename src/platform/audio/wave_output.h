#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tonkel {

// The wave-output component: a ring of bufferCount buffers of bufferSize
// bytes that circulate between the program and an output device. The owner
// fills them in onFillBuffer; the device plays them in order and hands each
// one back for refilling once it has been heard. Everything runs on the GUI
// thread.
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
    // Buffer holds Size bytes on entry; Size is the number of bytes to play
    // on return. True queues the buffer, false leaves it out.
    using FillHandler = std::function<bool(std::uint8_t* Buffer, std::int32_t& Size)>;

    WaveOutput() = default;
    virtual ~WaveOutput() = default;
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    std::int32_t bufferSize = 8192;
    std::int32_t frameRate = 22050;
    std::int32_t bufferCount = 4;
    std::int32_t bitsPerSample = 16;
    bool stereo = false;
    std::int32_t deviceNumber = -1; // the platform's default output
    FillHandler onFillBuffer;

    // Opens the device, fills every buffer in order and starts playing
    // (paused at once if isPaused is set). False: nothing plays and
    // lastErrorText says why.
    bool beginPlayback();

    bool isPaused() const { return paused_; }
    // True pauses at once and keeps the queued buffers queued; false
    // resumes where it stopped. Without a running stream it is only recorded.
    void setPaused(bool paused);

    std::int32_t filledCount() const { return filledCount_; }
    std::int32_t pendingCount() const { return pendingCount_; }
    const QString& lastErrorText() const { return lastErrorText_; }

    bool isActive() const { return active_; }

protected:
    // Opens the device for the component's format; false with a reason.
    virtual bool openDevice(QString& error) = 0;
    // Hands buffer `index` with `bytes` bytes of data to the device.
    virtual bool queueBuffer(int index, const std::uint8_t* data, int bytes, QString& error) = 0;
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
    // For subclasses: the device failed while streaming; the stream ends.
    void streamFailed(const QString& error);
    // For test devices: counts `buffers` more as filled and finished, as if
    // they had streamed, to reach the far end of the 32-bit counters.
    void skipFilled(std::int32_t buffers);

    std::int32_t bytesPerFrame() const { return (stereo ? 2 : 1) * (bitsPerSample / 8); }

private:
    bool fill(int index);

    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<int> waiting_; // finished while paused, not yet filled
    std::int32_t filledCount_ = 0;
    std::int32_t pendingCount_ = 0;
    QString lastErrorText_;
    bool paused_ = false;
    bool active_ = false;
};

} // namespace tonkel
