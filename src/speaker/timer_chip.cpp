#include "app/tform1.h"
#include "platform/port_io.h"
#include "speaker/timer_chip.h"

namespace tonkel {

std::uint8_t TForm1::PortIn(std::uint16_t port) { return ports_.in(port); }

void TForm1::PortOut(std::uint16_t port, std::uint8_t value) { ports_.out(port, value); }

void TForm1::SpeakerTone(std::uint16_t frequency)
{
    // A frequency of 0 has no divisor; it can only come from a refused Start
    // under a running sequence, and no tone is the only sound answer.
    if (frequency == 0) {
        SpeakerOff();
        return;
    }
    PortOut(TimerControlPort, Channel2SquareWave);
    const std::uint8_t control = PortIn(SpeakerControlPort);
    PortOut(SpeakerControlPort, control | SpeakerGateAndData);
    const std::uint32_t divisor = TimerInputClockHz / frequency;
    PortOut(TimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
    PortOut(TimerChannel2Port, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

void TForm1::SpeakerOff()
{
    // In mode 3 a new control word halts the square wave until a new count
    // is loaded.
    PortOut(TimerControlPort, Channel2SquareWave);
    const std::uint8_t control = PortIn(SpeakerControlPort);
    PortOut(SpeakerControlPort, control & static_cast<std::uint8_t>(~SpeakerGateAndData));
}

} // namespace tonkel
