#pragma once

#include <cstdint>
#include <functional>

namespace tonkel {

// Lets a tone's duration pass; the real one sleeps, tests record.
using BeepWait = std::function<void(std::uint32_t durationMs)>;

// Sleeps `durationMs` on the monotonic clock, through interruptions.
void waitMilliseconds(std::uint32_t durationMs);

// One way of sounding a Beep on this machine.
class BeepOutput {
public:
    virtual ~BeepOutput() = default;
    // Sounds the tone and returns true once its duration has (nearly)
    // passed: a way that queues tones may still be playing its last
    // milliseconds, so that the next tone follows without a gap. Returns
    // false, having sounded nothing, when this way cannot be had; the caller
    // then tries the next one.
    virtual bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) = 0;
};

} // namespace tonkel
