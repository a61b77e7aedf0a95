#include "speaker/timer_chip_player.h"

#include "platform/port_io.h"
#include "speaker/timer_chip.h"

namespace tonkel {

TimerChipPlayer::TimerChipPlayer(TonePattern& pattern, PortIo& ports, Clock& clock)
    : pattern_(pattern), ports_(ports), slotTimer_(clock, 125, false)
{
}

void TimerChipPlayer::beginNextSlot()
{
    TonePattern& p = pattern_;
    const int s = p.beginNextSlot();

    if (p.slotFrequency[s] == 0) {
        speakerOff();
    } else if (s == 1) {
        // Slot 1 after an equal slot 8 runs on as one tone.
        if (p.passesCounted == 0 || p.slotFrequency[1] != p.slotFrequency[8])
            speakerTone(static_cast<std::uint16_t>(p.slotFrequency[1]));
    } else if (p.slotFrequency[s] != p.slotFrequency[s - 1]) {
        speakerTone(static_cast<std::uint16_t>(p.slotFrequency[s]));
    }

    if (p.lastPassBegun()) {
        slotTimer_.setEnabled(false);
        speakerOff();
    }
}

void TimerChipPlayer::speakerTone(std::uint16_t frequency)
{
    // A frequency of 0 has no divisor; it can only come from a refused Start
    // under a running sequence, and no tone is the only sound answer.
    if (frequency == 0) {
        speakerOff();
        return;
    }
    ports_.out(TimerControlPort, Channel2SquareWave);
    const std::uint8_t control = ports_.in(SpeakerControlPort);
    ports_.out(SpeakerControlPort, control | SpeakerGateAndData);
    const std::uint32_t divisor = TimerInputClockHz / frequency;
    ports_.out(TimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
    ports_.out(TimerChannel2Port, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

void TimerChipPlayer::speakerOff()
{
    // In mode 3 a new control word halts the square wave until a new count
    // is loaded.
    ports_.out(TimerControlPort, Channel2SquareWave);
    const std::uint8_t control = ports_.in(SpeakerControlPort);
    ports_.out(SpeakerControlPort, control & static_cast<std::uint8_t>(~SpeakerGateAndData));
}

} // namespace tonkel
