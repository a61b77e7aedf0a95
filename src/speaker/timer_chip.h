#pragma once

#include <cstdint>

namespace tonkel {

// The PC/AT interval timer's channel 2 and the speaker control port.
inline constexpr std::uint16_t TimerControlPort = 0x43;
inline constexpr std::uint16_t TimerChannel2Port = 0x42;
inline constexpr std::uint16_t SpeakerControlPort = 0x61;

// Channel 2, low byte then high byte, mode 3 (square wave), binary count.
inline constexpr std::uint8_t Channel2SquareWave = 0xB6;
// Bit 0 gates channel 2, bit 1 lets its output reach the speaker.
inline constexpr std::uint8_t SpeakerGateAndData = 0x03;

inline constexpr std::uint32_t TimerInputClockHz = 1193180;

} // namespace tonkel
