#pragma once

#include "platform/speaker_access.h"
#include "platform/port_io.h"

namespace tonkel {

// The PC's I/O ports by the x86 in and out instructions. Only the 9x family
// lets a program use them; on the NT family they would fault, so there the
// ports read as 0xFF and take nothing.
class Win32PortIo final : public PortIo {
public:
    explicit Win32PortIo(SpeakerAccess access) : open_(access == SpeakerAccess::TimerChipPorts) {}
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

private:
    bool open_;
};

// How this system lets the program reach the speaker, by the platform
// identifier GetVersionEx reports.
SpeakerAccess win32SpeakerAccess();

} // namespace tonkel
