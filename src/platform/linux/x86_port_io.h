#pragma once

#include "platform/port_io.h"

#include <functional>

namespace tonkel {

// The timer chip's and the speaker's ports through the processor's port
// instructions. Linux lets a process use them only after ioperm, which needs
// privileges a desktop user does not have; without them every access does
// nothing, so the program never faults. Access is asked for once, at the
// first use, and only for ports 0x42, 0x43 and 0x61.
class X86PortIo final : public PortIo {
public:
    // Asks the kernel: true when the three ports may be used.
    using RequestAccess = std::function<bool()>;

    X86PortIo();
    explicit X86PortIo(RequestAccess requestAccess);

    // 0xFF, as from a port nothing answers, when access was not granted.
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

    // Asks (once) and tells whether port access was granted.
    bool granted();

private:
    bool usable(std::uint16_t port);

    RequestAccess requestAccess_;
    bool asked_ = false;
    bool granted_ = false;
};

} // namespace tonkel
