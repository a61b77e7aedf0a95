#pragma once

#include "platform/beeper.h"

namespace tonkel {

// kernel32's Beep: on the NT family it plays through the system's own
// speaker driver (or the sound card) and returns when the tone has ended.
class Win32Beeper final : public Beeper {
public:
    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
};

} // namespace tonkel
