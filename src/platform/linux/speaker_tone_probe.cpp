/*
 * Reads the device's bitmap of supported sound codes into an array of longs and tests the SND_TONE
 * bit; a failed ioctl counts as no tone.
 */
#include "platform/linux/speaker_tone_probe.h"

#include <linux/input.h>
#include <sys/ioctl.h>

#include <climits>

namespace tonkel {

bool EvdevToneProbe::reportsTone(int fd) const
{
    constexpr int bitsPerLong = sizeof(unsigned long) * CHAR_BIT;
    unsigned long bits[(SND_MAX + bitsPerLong) / bitsPerLong] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), bits) < 0)
        return false;
    return (bits[SND_TONE / bitsPerLong] >> (SND_TONE % bitsPerLong)) & 1UL;
}

} // namespace tonkel
