#pragma once

#include "pattern/tone_pattern.h"
#include "speaker/run_table.h"

#include <cstdint>

namespace tonkel {

// Length of one slot and the tone that stands for a run of rests: Beep has
// no pause, so a rest sounds above hearing for as long as the rest lasts.
inline constexpr std::int32_t SlotDurationMs = 125;
inline constexpr std::int32_t RestToneHz = 20000;

// Rebuilds `runs` from the eight slot frequencies: clears the table, merges
// neighbouring slots of equal frequency into one run starting at its first
// slot (never across the end of the pass), and gives runs of rests the rest
// tone. Leaves nextRunSlot at 9 and passesBegun untouched.
void buildRunTable(const SlotArray<std::int32_t>& slotFrequency, RunTable& runs);

} // namespace tonkel
