/*
 * Plays tones by writing sound events to an input device that it finds by scanning a directory.
 * The first call to sound() or chosenDevice() runs the scan, which keeps the first entry that
 * passes openIfSpeaker() and installs the signal guard. sound() then marks the descriptor as
 * sounding, switches the tone on, waits out the duration and switches it off. A failed write drops
 * the device, and since the scan is not repeated, later tones are refused and left to the caller.
 */
#include "platform/linux/pc_speaker_event_device.h"

#include "platform/linux/speaker_signal_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tonkel {
namespace {

// Where the kernel's input devices live; never taken from outside.
constexpr const char* InputDeviceDirectory = "/dev/input";

// "event" followed by decimal digits only; the number, or -1.
long eventNumber(const char* name)
{
    // The array's size includes the terminating zero, so the prefix length is 6 - 1 = 5. "event12"
    // gives 12, while "event" and "event1a" give -1.
    constexpr char prefix[] = "event";
    const std::size_t prefixLength = sizeof prefix - 1;
    if (std::string_view(name).substr(0, prefixLength) != prefix)
        return -1;
    const char* digits = name + prefixLength;
    if (*digits == '\0' || std::string_view(digits).find_first_not_of("0123456789") !=
                               std::string_view::npos)
        return -1;
    return std::strtol(digits, nullptr, 10);
}

// Input events carry a signed 32-bit value; the kernel itself silences
// frequencies it cannot sound.
std::int32_t eventValue(std::uint32_t frequencyHz)
{
    // Clamped before the cast: 3000000000 becomes 2147483647 instead of a negative value.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(frequencyHz, INT32_MAX));
}

} // namespace

PcSpeakerEventDevice::PcSpeakerEventDevice()
    : PcSpeakerEventDevice(InputDeviceDirectory, std::make_unique<EvdevToneProbe>(),
                           waitMilliseconds)
{
}

PcSpeakerEventDevice::PcSpeakerEventDevice(std::string directory,
                                           std::unique_ptr<SpeakerToneProbe> probe, BeepWait wait)
    : directory_(std::move(directory)), probe_(std::move(probe)), wait_(std::move(wait))
{
}

PcSpeakerEventDevice::~PcSpeakerEventDevice() { drop(); }

std::string PcSpeakerEventDevice::chosenDevice()
{
    choose();
    return name_;
}

void PcSpeakerEventDevice::choose()
{
    if (looked_)
        return;
    // Set before the search, so that a failed one also counts and later tones do not scan the
    // directory again.
    looked_ = true;

    const int directoryFd =
        open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (directoryFd < 0)
        return;
    // On success the stream owns directoryFd, and closedir() below closes both; only when this
    // fails must the descriptor be closed by hand. It has to stay open through the loop because
    // the candidates are opened relative to it.
    DIR* directory = fdopendir(directoryFd);
    if (!directory) {
        close(directoryFd);
        return;
    }
    std::vector<std::pair<long, std::string>> candidates;
    while (const dirent* entry = readdir(directory)) {
        const long number = eventNumber(entry->d_name);
        if (number >= 0)
            candidates.emplace_back(number, entry->d_name);
    }
    // Sorts by number first, so event2 is tried before event10, whatever order readdir() delivers.
    std::sort(candidates.begin(), candidates.end());

    for (const auto& [number, name] : candidates) {
        const int fd = openIfSpeaker(directoryFd, name);
        if (fd >= 0) {
            fd_ = fd;
            name_ = name;
            speaker_signal_guard::install();
            break;
        }
    }
    closedir(directory);
}

int PcSpeakerEventDevice::openIfSpeaker(int directoryFd, const std::string& name) const
{
    struct stat looked {};
    if (fstatat(directoryFd, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISCHR(looked.st_mode))
        return -1;
    // Non-blocking, so a device that is not what it claims cannot hang us;
    // no controlling terminal, should a terminal have been put in its place.
    const int fd =
        openat(directoryFd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return -1;
    // The entry could have been replaced between fstatat() and openat(), so the open descriptor
    // must show the same device number, inode and file system as the entry looked at. The probe is
    // asked only after that.
    struct stat opened {};
    const bool same = fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
                      opened.st_rdev == looked.st_rdev && opened.st_ino == looked.st_ino &&
                      opened.st_dev == looked.st_dev;
    if (!same || !probe_->reportsTone(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

void PcSpeakerEventDevice::drop()
{
    if (fd_ >= 0)
        close(fd_);
    // looked_ stays true, so choose() does not search again and sound() returns false from here
    // on.
    fd_ = -1;
    name_.clear();
}

bool PcSpeakerEventDevice::sound(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    choose();
    if (fd_ < 0)
        return false;

    speaker_signal_guard::toneStarting(fd_);
    // Even after a failed write, "off" is tried while the descriptor is still marked; the mark is
    // cleared before drop() closes it, so the signal handler does not write to a closed
    // descriptor.
    if (!speaker_signal_guard::writeTone(fd_, eventValue(frequencyHz))) {
        speaker_signal_guard::writeTone(fd_, 0);
        speaker_signal_guard::toneEnded();
        drop();
        return false;
    }

    // The destructor ends the tone on leaving the function, also if wait_ throws. A failed "off"
    // drops the device, but the result stays true because the tone's time has already passed.
    struct SwitchOff {
        PcSpeakerEventDevice& device;
        ~SwitchOff()
        {
            const bool silent = speaker_signal_guard::writeTone(device.fd_, 0);
            speaker_signal_guard::toneEnded();
            if (!silent)
                device.drop();
        }
    } switchOff{*this};
    wait_(durationMs);
    return true;
}

} // namespace tonkel
