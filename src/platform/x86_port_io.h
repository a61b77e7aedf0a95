/*
 * A PortIo that touches no hardware: reads give 0, writes do nothing.
 */
#pragma once

#include "platform/port_io.h"

namespace tonkel {

class X86PortIo final : public PortIo {
public:
    std::uint8_t in(std::uint16_t) override { return 0; }
    void out(std::uint16_t, std::uint8_t) override {}
};

} // namespace tonkel
