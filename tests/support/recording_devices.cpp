#include "support/recording_devices.h"

namespace tonkel::test {

void RecordingBeeper::beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    calls.push_back({frequencyHz, durationMs});
    // The real Beep holds the thread: no timer or buffer is handled meanwhile.
    clock_.hold(std::chrono::milliseconds(durationMs));
}

std::uint8_t RecordingPorts::in(std::uint16_t port)
{
    const std::uint8_t value = port == 0x61 ? port61 : 0xFF;
    accesses.push_back({false, port, value});
    return value;
}

void RecordingPorts::out(std::uint16_t port, std::uint8_t value)
{
    if (port == 0x61)
        port61 = value;
    accesses.push_back({true, port, value});
}

} // namespace tonkel::test
