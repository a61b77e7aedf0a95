#pragma once

namespace tonkel {

// How the program reaches the PC speaker. The values are the platform
// identifiers that Windows reports, which the Windows front end passes on as
// they come: the 9x family lets programs program the timer chip through its
// ports; the NT family is a protected system that offers only the Beep
// service. Any other value plays nothing on the PC speaker.
enum class SpeakerAccess : int {
    TimerChipPorts = 1,
    BeepService = 2,
};

} // namespace tonkel
