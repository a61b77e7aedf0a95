#include "app/tform1.h"
#include "platform/beep.h"
#include "speaker/run_merge.h"

namespace tonkel {

void TForm1::Timer2Timer()
{
    Timer2.setEnabled(false);
    buildRunTable(Pattern.SlotFreq, Runs);
    Runs.BeepCycle = 0;

    if (platformFamily_ == PlatformFamilyNT) {
        // Holds the GUI thread for every pass, as the platform's Beep does.
        while (Runs.BeepCycle < Pattern.RepeatCount) {
            ++Runs.BeepCycle;
            for (int k = 1; k <= 8; ++k) {
                if (Runs.RunFreq[k] != UnsetSlot)
                    beeper_.Beep(static_cast<std::uint32_t>(Runs.RunFreq[k]),
                                 static_cast<std::uint32_t>(Runs.RunDuration[k]));
            }
        }
    }
    if (platformFamily_ == PlatformFamily9x) {
        Timer2.setEnabled(false);
        Timer10.setEnabled(true);
    }
}

void TForm1::Timer10Timer()
{
    TonePattern& p = Pattern;
    ++p.SlotCounter;
    const int s = p.SlotCounter;

    if (p.SlotFreq[s] == 0) {
        SpeakerOff();
    } else if (s == 1) {
        // Slot 1 after an equal slot 8 runs on as one tone.
        if (p.CycleCounter == 0 || p.SlotFreq[1] != p.SlotFreq[8])
            SpeakerTone(static_cast<std::uint16_t>(p.SlotFreq[1]));
    } else if (p.SlotFreq[s] != p.SlotFreq[s - 1]) {
        SpeakerTone(static_cast<std::uint16_t>(p.SlotFreq[s]));
    }

    if (s == 8) {
        // A negative count never stops the sequence; the count wraps rather
        // than overflow after 68 years.
        p.CycleCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.CycleCounter) + 1u);
        p.SlotCounter = 0;
    }

    if (p.CycleCounter == p.RepeatCount) {
        Timer10.setEnabled(false);
        SpeakerOff();
    }
}

} // namespace tonkel
