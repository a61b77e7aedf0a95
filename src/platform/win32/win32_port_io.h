#pragma once

#include "platform/platform_family.h"
#include "platform/port_io.h"

namespace tonkel {

// The PC's I/O ports by the x86 in and out instructions. Only the 9x family
// lets a program use them; on the NT family they would fault, so there the
// ports read as 0xFF and take nothing.
class Win32PortIo final : public PortIo {
public:
    explicit Win32PortIo(PlatformFamily family) : open_(family == PlatformFamily::Windows9x) {}
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

private:
    bool open_;
};

// The platform family as GetVersionEx reports it.
PlatformFamily win32PlatformFamily();

} // namespace tonkel
