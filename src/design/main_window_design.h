#pragma once

#include "design/form_design.h"

#include <array>

namespace tonkel {

// The main window's controls, in the order of its design.
enum class MainControl {
    ToneALabel, ToneAEntry, ToneARangeLabel,
    ToneBLabel, ToneBEntry, ToneBRangeLabel,
    ToneCLabel, ToneCEntry, ToneCRangeLabel,
    PassesLabel, PassesEntry, PassesUnitLabel,
    PatternLabel, PatternEntry, PatternNoteLabel,
    StartButton,
    // Hidden for good: a cap on the buffers the sound card may hold, and a
    // button that switches the timer-chip speaker off.
    QueueLimitEntry, SpeakerOffButton,
};
inline constexpr int MainControlCount = 18;

const FormDesign& mainWindowDesign();
const ControlDesign& mainWindowControl(MainControl control);

// The controls of tone C, which a family without it hides, and of the
// duration, which a family that sets it itself hides; each in the order a
// family switch shows or hides them, tone C's first.
inline constexpr std::array<MainControl, 3> ToneCControls{
    MainControl::ToneCEntry, MainControl::ToneCLabel, MainControl::ToneCRangeLabel};
inline constexpr std::array<MainControl, 3> DurationControls{
    MainControl::PassesUnitLabel, MainControl::PassesLabel, MainControl::PassesEntry};

// Each entry with the label that names it and the note behind it, which a
// screen reader reads as its description.
struct DescribedEntry {
    MainControl label;
    MainControl entry;
    MainControl note;
};
inline constexpr std::array<DescribedEntry, 5> DescribedEntries{{
    {MainControl::ToneALabel, MainControl::ToneAEntry, MainControl::ToneARangeLabel},
    {MainControl::ToneBLabel, MainControl::ToneBEntry, MainControl::ToneBRangeLabel},
    {MainControl::ToneCLabel, MainControl::ToneCEntry, MainControl::ToneCRangeLabel},
    {MainControl::PassesLabel, MainControl::PassesEntry, MainControl::PassesUnitLabel},
    {MainControl::PatternLabel, MainControl::PatternEntry, MainControl::PatternNoteLabel},
}};

} // namespace tonkel
