#include "platform/wave_output.h"

#include "platform/utf8.h"

#include <algorithm>

namespace tonkel {

namespace {
// The counters are 32-bit and wrap after days of streaming, as the samples'
// index does; unsigned arithmetic keeps that well defined.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The component hands on at most this much of a device's description.
constexpr std::size_t MaxErrorCharacters = 255;
} // namespace

bool WaveOutput::beginPlayback(const WaveFormat& format)
{
    if (active_) {
        lastErrorText_ = "Wave output device is already open";
        return false;
    }
    format_ = format;
    std::string error;
    if (!openDevice(format, error)) {
        lastErrorText_ = firstCharacters(error, MaxErrorCharacters);
        return false;
    }
    active_ = true;
    waiting_.clear();
    filledCount_ = 0;
    pendingCount_ = 0;
    buffers_.assign(BufferCount,
                    std::vector<std::int16_t>(static_cast<std::size_t>(std::max(format.framesPerBuffer, 0))));
    for (int i = 0; i < BufferCount; ++i) {
        const bool filled = fill(i);
        if (!active_) // the device refused the buffer; its reason stands
            return false;
        if (!filled && i == 0)
            break;
    }
    if (filledCount_ == 0) {
        lastErrorText_ = "There must be at least one filled buffer";
        active_ = false;
        closeDevice();
        return false;
    }
    startDevice(paused_);
    // From here on a failure reaches the owner through onFailure; before,
    // through the answer false.
    streaming_ = active_;
    return active_;
}

void WaveOutput::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (!active_)
        return;
    pauseDevice(paused_);
    if (!paused_ && active_ && !waiting_.empty())
        scheduleRefill();
}

void WaveOutput::bufferDone(int index)
{
    if (!active_)
        return;
    pendingCount_ = wrappingAdd(pendingCount_, -1);
    // Filled now it would take the frequency of the tick that paused, and
    // the next resume would play it.
    if (paused_) {
        waiting_.push_back(index);
        return;
    }
    fill(index);
}

void WaveOutput::refillWaiting()
{
    std::size_t done = 0;
    while (active_ && !paused_ && done < waiting_.size())
        fill(waiting_[done++]);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(std::min(done, waiting_.size())));
}

void WaveOutput::streamFailed(const std::string& error)
{
    if (!active_)
        return;
    lastErrorText_ = firstCharacters(error, MaxErrorCharacters);
    active_ = false;
    const bool wasStreaming = streaming_;
    streaming_ = false;
    waiting_.clear();
    closeDevice();
    if (wasStreaming && onFailure)
        onFailure(lastErrorText_);
}

bool WaveOutput::fill(int index)
{
    auto& buffer = buffers_[static_cast<std::size_t>(index)];
    const auto room = static_cast<std::int32_t>(buffer.size());
    std::int32_t count = room;
    const FillCall call{format_.frameRate, filledCount_, pendingCount_};
    const bool filled = onFillBuffer && onFillBuffer(call, buffer.data(), count);
    if (filled) {
        filledCount_ = wrappingAdd(filledCount_, 1);
        pendingCount_ = wrappingAdd(pendingCount_, 1);
        std::string error;
        if (!queueBuffer(index, buffer.data(), std::clamp(count, 0, room), error)) {
            streamFailed(error);
            return false;
        }
    }
    return filled;
}

} // namespace tonkel
