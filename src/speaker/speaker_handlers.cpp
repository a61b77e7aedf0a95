#include "app/tform1.h"

namespace tonkel {

void TForm1::Timer2Timer() {}

void TForm1::Timer10Timer() {}

void TForm1::SpeakerTone(std::uint16_t) {}

void TForm1::SpeakerOff() {}

std::uint8_t TForm1::PortIn(std::uint16_t) { return 0; }

void TForm1::PortOut(std::uint16_t, std::uint8_t) {}

} // namespace tonkel
