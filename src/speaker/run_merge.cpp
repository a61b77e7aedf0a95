/*
 * Condenses the eight slot frequencies into runs in one forward sweep, then replaces zero
 * frequencies with the rest tone.
 */
#include "speaker/run_merge.h"

namespace tonkel {

void buildRunTable(const SlotArray<std::int32_t>& slotFrequency, RunTable& runs)
{
    runs.frequency.fill(UnsetSlot);
    runs.durationMs.fill(0);

    runs.nextRunSlot = 1;
    while (runs.nextRunSlot <= 8) {
        const int k = runs.nextRunSlot;
        int length = 1;
        // Slots 440, 440, 0, 0, 0, 440, 440, 440 give runs at 1, 3 and 6 lasting 250, 375 and 375
        // ms.
        while (k + length <= 8 && slotFrequency[k + length] == slotFrequency[k])
            ++length;
        runs.frequency[k] = slotFrequency[k];
        runs.durationMs[k] = SlotDurationMs * length;
        runs.nextRunSlot = k + length;
    }

    for (int k = 1; k <= 8; ++k) {
        if (runs.frequency[k] == 0)
            runs.frequency[k] = RestToneHz;
    }
}

} // namespace tonkel
