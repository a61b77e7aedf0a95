#pragma once

#include "platform/beeper.h"
#include "platform/port_io.h"
#include "doubles/virtual_clock.h"

#include <cstdint>
#include <vector>

namespace tonkel::test {

// Beep that records its calls and holds the thread for their duration.
class RecordingBeeper final : public Beeper {
public:
    explicit RecordingBeeper(VirtualClock& clock) : clock_(clock) {}
    struct Call {
        std::uint32_t frequency;
        std::uint32_t duration;
        bool operator==(const Call&) const = default;
    };
    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    std::vector<Call> calls;

private:
    VirtualClock& clock_;
};

// Port I/O that records every access in order. Reads return the last value
// written to the port (port 0x61 starts with `port61`).
class RecordingPorts : public PortIo {
public:
    struct Access {
        bool write;
        std::uint16_t port;
        std::uint8_t value;
        bool operator==(const Access&) const = default;
    };
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

    std::vector<Access> accesses;
    std::uint8_t port61 = 0x30;
};

} // namespace tonkel::test
