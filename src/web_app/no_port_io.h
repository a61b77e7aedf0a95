#pragma once

#include "platform/port_io.h"

namespace tonkel {

// A page reaches no I/O port: what is written goes nowhere, and a read finds
// nothing. The program never asks, since a browser offers only the Beep
// service for the speaker.
class NoPortIo final : public PortIo {
public:
    std::uint8_t in(std::uint16_t) override { return 0; }
    void out(std::uint16_t, std::uint8_t) override {}
};

} // namespace tonkel
