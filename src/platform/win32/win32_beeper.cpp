/*
 * Passes the tone to Win32's Beep on the calling thread, which waits while it sounds.
 */
#include "platform/win32/win32_beeper.h"

#include <windows.h>

namespace tonkel {

void Win32Beeper::beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(durationMs));
}

} // namespace tonkel
