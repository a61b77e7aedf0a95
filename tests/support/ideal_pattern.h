#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tonkel::test {

// The ideal samples of a pattern, written out here apart from the program:
// slot k of the output covers samples floor(k * 11025 / 8) up to the next
// slot's first, each sample the stream's sine at its index (0 for a rest).
std::vector<std::int16_t> idealPattern(const std::array<std::int32_t, 8>& slotTable, int passes);

} // namespace tonkel::test
