#pragma once

#include "support/recording_devices.h"

#include <cstdint>
#include <vector>

namespace tonkel::test {

// What a PC/AT speaker does with the port writes it receives: channel 2 of
// an 8254 interval timer (control word, count loaded low byte then high
// byte, square-wave mode) and the gate and data bits of port 0x61. It tells
// which tone sounds, so tests can say what is heard, not only what was
// written.
class SpeakerChipModel {
public:
    static constexpr std::uint32_t InputClockHz = 1193180;

    void write(std::uint16_t port, std::uint8_t value);
    // Feeds the writes of `accesses` from `from` on; returns where it stopped.
    std::size_t replay(const std::vector<RecordingPorts::Access>& accesses, std::size_t from = 0);

    // The count dividing the input clock while a square wave reaches the
    // speaker, 0 while it is silent. A loaded count of 0 counts 65536.
    std::uint32_t soundingDivisor() const;
    double soundingHz() const;

private:
    std::uint8_t port61_ = 0;
    int accessMode_ = 0; // 1 low byte only, 2 high byte only, 3 low then high
    int mode_ = -1;
    bool highByteNext_ = false;
    std::uint8_t lowByte_ = 0;
    bool loaded_ = false;
    std::uint32_t count_ = 0;
};

} // namespace tonkel::test
