#pragma once

#include <cstdint>

namespace tonkel {

// One sample of the stream's sine: the integer nearest to
// 8192 * sin(n / frameRate * 3.14159 * 2 * frequency), halves to even,
// worked out step by step in 80-bit extended precision.
std::int16_t sineSample(std::int32_t n, std::int32_t frameRate, std::int32_t frequency);

// Writes `count` samples, the first with index `first`; the index wraps in
// 32 bits as the stream's does.
void writeSine(std::int16_t* out, std::int32_t count, std::int32_t first, std::int32_t frameRate,
               std::int32_t frequency);

} // namespace tonkel
