/*
 * Accepts every beep request and returns at once without sounding anything.
 */
#pragma once

#include "platform/beep.h"

namespace tonkel {

class LinuxBeeper final : public Beeper {
public:
    void Beep(std::uint32_t, std::uint32_t) override {}
};

} // namespace tonkel
