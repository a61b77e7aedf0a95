#include "app/tform1.h"

namespace tonkel {

void TForm1::Timer1Timer() {}

void TForm1::Timer5Timer() {}

bool TForm1::AudioOut1FillBuffer(std::uint8_t*, std::int32_t&) { return false; }

} // namespace tonkel
