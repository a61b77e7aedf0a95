#pragma once

#include <cstdint>

namespace tonkel {

// The platform's Beep service: sounds a tone of `frequencyHz` for
// `durationMs` and returns when it has ended. A tone the platform cannot
// sound is simply not heard.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) = 0;
};

} // namespace tonkel
