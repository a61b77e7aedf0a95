#pragma once

namespace tonkel {

// Tells whether an open input event device can sound tones (EV_SND with
// SND_TONE), as the kernel's PC-speaker device does.
class SpeakerToneProbe {
public:
    virtual ~SpeakerToneProbe() = default;
    virtual bool reportsTone(int fd) const = 0;
};

// Asks the kernel with EVIOCGBIT.
class EvdevToneProbe final : public SpeakerToneProbe {
public:
    bool reportsTone(int fd) const override;
};

} // namespace tonkel
