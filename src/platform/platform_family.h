#pragma once

namespace tonkel {

// The platform family the PC-speaker output plays on, by the platform
// identifier Windows reports: the 9x family lets programs reach the timer
// chip's ports; the NT family is a protected system that offers only Beep.
// Any other value plays nothing on the PC speaker.
enum class PlatformFamily : int {
    Windows9x = 1,
    WindowsNT = 2,
};

} // namespace tonkel
