#pragma once

#include "pattern/tone_pattern.h"

#include <cstdint>

namespace tonkel {

// The PC-speaker path's condensed pattern: neighbouring slots of equal
// frequency form one run of longer duration.
struct RunTable {
    SlotArray<std::int32_t> frequency;  // Hz of the run beginning at slot k; UnsetSlot if none
    SlotArray<std::int32_t> durationMs; // ms of that run; 0 if none
    std::int32_t nextRunSlot = 0;       // the merge's state: where the next run begins
    std::int32_t passesBegun = 0;       // passes begun by the Beep loop
};

} // namespace tonkel
