#pragma once

#include "platform/wave_output.h"
#include "doubles/virtual_clock.h"

#include <deque>
#include <functional>
#include <map>

namespace tonkel {

// A wave output device on the virtual clock. While it plays, the queued
// buffers are heard one after another in real time (a buffer of 256 frames
// lasts 256/frameRate s); a pause stops the one being heard mid-way and keeps
// the rest queued. Every frame heard is recorded with the time it was heard.
//
// The owner learns that a buffer has been played by a notice that may come
// a little after its end (noticeDelay), as a real device's report comes
// through the event loop; a pause can fall in between.
class VirtualWaveOutput final : public WaveOutput {
public:
    explicit VirtualWaveOutput(VirtualClock& clock) : clock_(clock) {}
    ~VirtualWaveOutput() override;

    struct Frame {
        Microseconds at;
        std::int16_t sample;
    };
    const std::vector<Frame>& heard() const { return heard_; }
    void clearHeard() { heard_.clear(); }

    // Test controls: make the next beginPlayback fail, or the device vanish.
    void failOpen(const std::string& reason) { openError_ = reason; }
    void disappear(const std::string& reason);

    // How long after a buffer's end its notice arrives (0: at once).
    void setNoticeDelay(Microseconds delay) { noticeDelay_ = delay; }

    bool devicePlaying() const { return isActive() && started_ && !devicePaused_; }
    int queuedBuffers() const { return static_cast<int>(queue_.size()); }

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
        std::vector<std::int16_t> frames;
        std::size_t played = 0; // frames of it already heard
    };

    void playHead();
    void headFinished();
    void hearUpTo(std::size_t frames);
    // Runs `fn` from the clock at `when`, as a message of the event loop.
    void post(Microseconds when, std::function<void()> fn);
    void cancelEvents();
    Microseconds frameTime(std::int64_t framesSinceResume) const;

    VirtualClock& clock_;
    std::deque<Queued> queue_;
    std::vector<Frame> heard_;
    std::string openError_;
    std::int32_t frameRate_ = 0;
    bool started_ = false;
    bool devicePaused_ = false;
    Microseconds headStart_{0};       // when the head buffer began (or resumed)
    std::size_t headStartFrame_ = 0;  // its frame at that moment
    VirtualClock::EventId headEvent_ = 0;
    Microseconds noticeDelay_{0};
    std::map<std::uint64_t, VirtualClock::EventId> posted_; // notices and refills on their way
    std::uint64_t nextPost_ = 0;
};

} // namespace tonkel
