#pragma once

namespace tonkel {

// The platform families the PC-speaker output knows: 1 lets programs reach
// the timer chip's ports; 2 is a protected system that offers only Beep.
inline constexpr int PlatformFamily9x = 1;
inline constexpr int PlatformFamilyNT = 2;

// Linux is a protected system with a Beep service and no port access.
inline constexpr int HostPlatformFamily = PlatformFamilyNT;

} // namespace tonkel
