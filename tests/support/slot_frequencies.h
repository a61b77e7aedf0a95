#pragma once

#include "pattern/tone_pattern.h"

#include <cstdint>
#include <vector>

namespace tonkel::test {

// The frequencies of slots 1 to 8 as a Start set them, in order.
inline std::vector<std::int32_t> slotFrequencies(const TonePattern& pattern)
{
    std::vector<std::int32_t> result;
    for (int i = 1; i <= 8; ++i)
        result.push_back(pattern.slotFrequency[i]);
    return result;
}

} // namespace tonkel::test
