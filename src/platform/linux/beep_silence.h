#pragma once

#include "platform/linux/beep_output.h"

namespace tonkel {

// The last resort: nothing sounds, but the tone's time still passes, so a
// pattern keeps its length.
class BeepSilence final : public BeepOutput {
public:
    explicit BeepSilence(BeepWait wait = waitMilliseconds) : wait_(std::move(wait)) {}
    bool sound(std::uint32_t, std::uint32_t durationMs) override
    {
        wait_(durationMs);
        return true;
    }

private:
    BeepWait wait_;
};

} // namespace tonkel
