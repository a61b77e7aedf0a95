#include "speaker/run_merge.h"

namespace tonkel {

void buildRunTable(const SlotArray<std::int32_t>& SlotFreq, RunTable& runs)
{
    runs.RunFreq.fill(UnsetSlot);
    runs.RunDuration.fill(0);

    runs.NextRunSlot = 1;
    while (runs.NextRunSlot <= 8) {
        const int k = runs.NextRunSlot;
        int length = 1;
        while (k + length <= 8 && SlotFreq[k + length] == SlotFreq[k])
            ++length;
        runs.RunFreq[k] = SlotFreq[k];
        runs.RunDuration[k] = SlotDurationMs * length;
        runs.NextRunSlot = k + length;
    }

    for (int k = 1; k <= 8; ++k) {
        if (runs.RunFreq[k] == 0)
            runs.RunFreq[k] = RestToneHz;
    }
}

} // namespace tonkel
