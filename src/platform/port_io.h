#pragma once

#include <cstdint>

namespace tonkel {

// Byte-wide access to the PC's I/O ports.
class PortIo {
public:
    virtual ~PortIo() = default;
    virtual std::uint8_t in(std::uint16_t port) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

} // namespace tonkel
