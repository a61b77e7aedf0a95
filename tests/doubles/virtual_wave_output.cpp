/*
 * Plays queued sample buffers by calculation on the virtual clock. playHead() arms one event for
 * the end of the front buffer; when it fires, headFinished() records the frames heard, starts the
 * next buffer and hands the index back through bufferDone(). Refills and delayed notices travel
 * through post(), which remembers their ids. These callbacks hold this, so cancelEvents() has to
 * withdraw them before the device closes or is destroyed.
 */
#include "doubles/virtual_wave_output.h"

#include <cstring>

namespace tonkel {

VirtualWaveOutput::~VirtualWaveOutput() { cancelEvents(); }

void VirtualWaveOutput::cancelEvents()
{
    // An id that has already fired, or the initial 0, matches nothing in the clock, whose ids
    // start at 1 and count up.
    clock_.cancel(headEvent_);
    for (const auto& [key, id] : posted_)
        clock_.cancel(id);
    posted_.clear();
}

void VirtualWaveOutput::post(Microseconds when, std::function<void()> fn)
{
    const std::uint64_t key = nextPost_++;
    posted_[key] = clock_.callAt(when, [this, key, fn = std::move(fn)] {
        posted_.erase(key);
        fn();
    });
}

bool VirtualWaveOutput::openDevice(const WaveFormat& format, std::string& error)
{
    if (!openError_.empty()) {
        error = openError_;
        return false;
    }
    // What a real device refuses: no time base.
    if (format.frameRate <= 0 || format.framesPerBuffer < 0) {
        error = "Invalid argument";
        return false;
    }
    frameRate_ = format.frameRate;
    queue_.clear();
    started_ = false;
    return true;
}

bool VirtualWaveOutput::queueBuffer(int index, const std::int16_t* samples, int count, std::string&)
{
    Queued q{index, std::vector<std::int16_t>(samples, samples + count), 0};
    queue_.push_back(std::move(q));
    // A device that ran dry starts again as soon as it has data.
    if (devicePlaying() && queue_.size() == 1)
        playHead();
    return true;
}

void VirtualWaveOutput::startDevice(bool paused)
{
    started_ = true;
    devicePaused_ = paused;
    if (!paused)
        playHead();
}

void VirtualWaveOutput::pauseDevice(bool paused)
{
    if (!started_ || paused == devicePaused_)
        return;
    if (paused && !queue_.empty()) {
        clock_.cancel(headEvent_);
        // The frames that began before this moment have been heard.
        const auto elapsed = (clock_.now() - headStart_).count();
        // At 8000 frames per second a frame lasts 125 µs: an elapsed 125 gives 124 * 8000 /
        // 1000000 + 1 = 1 frame, 126 gives 2. A frame due at the very moment of the pause is left
        // for the resume.
        const auto begun = elapsed > 0 ? static_cast<std::size_t>((elapsed - 1) * frameRate_ / 1'000'000 + 1) : 0;
        // Capped, because hold() can carry the clock past the buffer's end while its event still
        // waits.
        hearUpTo(std::min(queue_.front().frames.size(), headStartFrame_ + begun));
    }
    devicePaused_ = paused;
    if (!paused)
        playHead();
}

void VirtualWaveOutput::closeDevice()
{
    cancelEvents();
    queue_.clear();
    started_ = false;
}

void VirtualWaveOutput::scheduleRefill()
{
    post(clock_.now(), [this] { refillWaiting(); });
}

void VirtualWaveOutput::disappear(const std::string& reason) { streamFailed(reason); }


void VirtualWaveOutput::playHead()
{
    if (queue_.empty())
        return;
    headStart_ = clock_.now();
    headStartFrame_ = queue_.front().played;
    const auto remaining = static_cast<std::int64_t>(queue_.front().frames.size() - headStartFrame_);
    headEvent_ = clock_.callAt(headStart_ + frameTime(remaining), [this] { headFinished(); });
}

void VirtualWaveOutput::headFinished()
{
    hearUpTo(queue_.front().frames.size());
    const int index = queue_.front().index;
    queue_.pop_front();
    // The next buffer plays on without a gap; the finished one goes back to
    // the owner for refilling.
    playHead();
    // Only after playHead(): a refill that bufferDone() queues into an empty queue starts itself
    // in queueBuffer(), and playHead() would start it a second time.
    if (noticeDelay_ <= Microseconds(0)) {
        bufferDone(index);
        return;
    }
    post(clock_.now() + noticeDelay_, [this, index] { bufferDone(index); });
}

void VirtualWaveOutput::hearUpTo(std::size_t frames)
{
    auto& head = queue_.front();
    for (std::size_t i = head.played; i < frames; ++i) {
        const auto since = static_cast<std::int64_t>(i - headStartFrame_);
        heard_.push_back({headStart_ + frameTime(since), head.frames[i]});
    }
    head.played = std::max(head.played, frames);
}

// One frame at 44100 per second gives 23 µs, not 22.
Microseconds VirtualWaveOutput::frameTime(std::int64_t frames) const
{
    // Rounded up, so a buffer never ends before its last frame is due.
    return Microseconds((frames * 1'000'000 + frameRate_ - 1) / frameRate_);
}

} // namespace tonkel
