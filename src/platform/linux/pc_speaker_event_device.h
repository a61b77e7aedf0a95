#pragma once

#include "platform/linux/beep_output.h"
#include "platform/linux/speaker_tone_probe.h"

#include <memory>
#include <string>

namespace tonkel {

// The kernel's PC-speaker input device (EV_SND / SND_TONE). The device is
// looked for once, at the first tone, among the event devices of a fixed
// directory, and kept open: opening one can take some 20 ms. Only a
// character device that the user may write to is taken, and nothing is
// followed: a symbolic link, a file that is not a character device, or one
// swapped between looking and opening, is passed over.
class PcSpeakerEventDevice final : public BeepOutput {
public:
    PcSpeakerEventDevice();
    // Tests look in a directory of their own, with a probe that knows their
    // stand-in devices.
    PcSpeakerEventDevice(std::string directory, std::unique_ptr<SpeakerToneProbe> probe,
                         BeepWait wait);
    ~PcSpeakerEventDevice() override;
    PcSpeakerEventDevice(const PcSpeakerEventDevice&) = delete;
    PcSpeakerEventDevice& operator=(const PcSpeakerEventDevice&) = delete;

    bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

    // The entry chosen (looking for it if that has not happened yet); empty
    // when there is none or it has failed since.
    std::string chosenDevice();

private:
    void choose();
    int openIfSpeaker(int directoryFd, const std::string& name) const;
    void drop();

    std::string directory_;
    std::unique_ptr<SpeakerToneProbe> probe_;
    BeepWait wait_;
    bool looked_ = false;
    int fd_ = -1;
    std::string name_;
};

} // namespace tonkel
