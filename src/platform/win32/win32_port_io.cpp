/*
 * Reads and writes x86 I/O ports by inline assembly, but only where the access value given to the
 * constructor opened them. That value comes from the Windows platform identifier, cast as it is.
 */
#include "platform/win32/win32_port_io.h"

#include <windows.h>

namespace tonkel {

std::uint8_t Win32PortIo::in(std::uint16_t port)
{
    if (!open_)
        return 0xFF;
    std::uint8_t value;
    // "Nd" lets the compiler encode a constant port below 256 in the instruction; others go
    // through DX.
    __asm__ __volatile__("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void Win32PortIo::out(std::uint16_t port, std::uint8_t value)
{
    if (!open_)
        return;
    __asm__ __volatile__("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

SpeakerAccess win32SpeakerAccess()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version))
        return static_cast<SpeakerAccess>(0);
    // Any other identifier (Win32s: 0) passes through: the speaker then
    // plays nothing.
    return static_cast<SpeakerAccess>(version.dwPlatformId);
}

} // namespace tonkel
