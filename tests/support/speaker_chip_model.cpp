/*
 * Feeds port writes into a small register state and works out the sounding tone from it on demand.
 * write() updates the state and replay() passes it the writes of a recorded list, while
 * soundingDivisor() reads the state and soundingHz() turns its result into a frequency. Writes
 * must arrive in their original order, since a count byte's meaning depends on those before it.
 */
#include "support/speaker_chip_model.h"

namespace tonkel::test {

void SpeakerChipModel::write(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case 0x43: {
        // 0xB6, for example, gives channel 2, access 3 and mode 3.
        const int channel = value >> 6;
        const int access = (value >> 4) & 3;
        if (channel != 2 || access == 0)
            return; // another channel, a read-back or a latch command
        accessMode_ = access;
        mode_ = (value >> 1) & 7;
        if (mode_ >= 6)
            mode_ -= 4; // modes 6 and 7 are 2 and 3
        // A control word stops the counter until a new count is loaded.
        loaded_ = false;
        highByteNext_ = false;
        return;
    }
    case 0x42:
        // Before a first control word the byte order is unknown, so the count is dropped.
        if (mode_ < 0)
            return;
        if (accessMode_ == 1) {
            count_ = value;
            loaded_ = true;
        } else if (accessMode_ == 2) {
            count_ = std::uint32_t{value} << 8;
            loaded_ = true;
        } else if (!highByteNext_) {
            lowByte_ = value;
            highByteNext_ = true;
        } else {
            // 0xA9 then 0x04 gives 0x04A9, 1193, which sounds at about 1000 Hz.
            count_ = lowByte_ | (std::uint32_t{value} << 8);
            highByteNext_ = false;
            loaded_ = true;
        }
        return;
    case 0x61:
        port61_ = value;
        return;
    default:
        return;
    }
}

std::size_t SpeakerChipModel::replay(const std::vector<RecordingPorts::Access>& accesses,
                                     std::size_t from)
{
    for (; from < accesses.size(); ++from) {
        if (accesses[from].write)
            write(accesses[from].port, accesses[from].value);
    }
    // Passed back as `from`, this feeds only the accesses added since.
    return from;
}

std::uint32_t SpeakerChipModel::soundingDivisor() const
{
    const bool gateAndData = (port61_ & 0x03) == 0x03;
    if (!gateAndData || !loaded_ || mode_ != 3)
        return 0;
    return count_ == 0 ? 65536 : count_;
}

double SpeakerChipModel::soundingHz() const
{
    const std::uint32_t divisor = soundingDivisor();
    return divisor == 0 ? 0.0 : static_cast<double>(InputClockHz) / divisor;
}

} // namespace tonkel::test
