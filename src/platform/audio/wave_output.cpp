#include "platform/audio/wave_output.h"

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
constexpr qsizetype MaxErrorText = 255;
} // namespace

bool WaveOutput::beginPlayback()
{
    if (active_) {
        lastErrorText_ = QStringLiteral("Wave output device is already open");
        return false;
    }
    QString error;
    if (!openDevice(error)) {
        lastErrorText_ = error.left(MaxErrorText);
        return false;
    }
    active_ = true;
    waiting_.clear();
    filledCount_ = 0;
    pendingCount_ = 0;
    buffers_.assign(static_cast<std::size_t>(std::max(bufferCount, 0)),
                    std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(bufferSize, 0))));
    for (int i = 0; i < bufferCount; ++i) {
        const bool filled = fill(i);
        if (!active_) // the device refused the buffer; its reason stands
            return false;
        if (!filled && i == 0)
            break;
    }
    if (filledCount_ == 0) {
        lastErrorText_ = QStringLiteral("There must be at least one filled buffer");
        active_ = false;
        closeDevice();
        return false;
    }
    startDevice(paused_);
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

void WaveOutput::streamFailed(const QString& error)
{
    if (!active_)
        return;
    lastErrorText_ = error.left(MaxErrorText);
    active_ = false;
    waiting_.clear();
    closeDevice();
}

void WaveOutput::skipFilled(std::int32_t buffers)
{
    filledCount_ = wrappingAdd(filledCount_, buffers);
}

bool WaveOutput::fill(int index)
{
    auto& buffer = buffers_[static_cast<std::size_t>(index)];
    std::int32_t size = bufferSize;
    const bool filled = onFillBuffer && onFillBuffer(buffer.data(), size);
    if (filled) {
        filledCount_ = wrappingAdd(filledCount_, 1);
        pendingCount_ = wrappingAdd(pendingCount_, 1);
        const int bytes = std::clamp(size, 0, bufferSize);
        QString error;
        if (!queueBuffer(index, buffer.data(), bytes, error)) {
            streamFailed(error);
            return false;
        }
    }
    return filled;
}

} // namespace tonkel
