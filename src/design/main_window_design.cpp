/*
 * Describes the main window as constant tables: one row per control and a form that refers to
 * them. The starting texts of the tone, duration and pattern entries come from StartupFamily, so
 * they follow that family's data. A front end takes the whole design from mainWindowDesign or one
 * row from mainWindowControl, which uses the MainControl value as an index; the rows must
 * therefore keep the order of that enum.
 */
#include "design/main_window_design.h"

#include "pattern/pager_family.h"

namespace tonkel {
namespace {

// The range that the Start check holds the tones to, LowestToneHz to
// HighestToneHz, as the labels beside the entries show it.
constexpr std::string_view ToneRange = "(150-5490 Hz)";
// The label text is a literal and cannot follow the limits by itself. If LowestToneHz became 200,
// the build would stop here until ToneRange was brought into line.
static_assert(LowestToneHz == 150 && HighestToneHz == 5490);

// The entries show the family chosen at start-up.
constexpr const PagerFamily& Start = StartupFamily;

using enum ControlKind;

// Indexed by MainControl.
constexpr ControlDesign Controls[] = {
    {.kind = Label, .objectName = "Label10", .text = "A", .left = 32, .top = 16, .font = BigBoldFont},
    {.kind = Entry, .objectName = "Edit1", .text = Start.tones[0], .left = 56, .top = 16, .width = 65,
     .height = 21, .tabPosition = 0},
    {.kind = Label, .objectName = "Hz", .text = ToneRange, .left = 128, .top = 24},
    {.kind = Label, .objectName = "Label11", .text = "B", .left = 32, .top = 48, .font = BigBoldFont},
    {.kind = Entry, .objectName = "Edit2", .text = Start.tones[1], .left = 56, .top = 48, .width = 65,
     .height = 21, .tabPosition = 1},
    {.kind = Label, .objectName = "Label1", .text = ToneRange, .left = 128, .top = 56},
    {.kind = Label, .objectName = "Label12", .text = "C", .left = 32, .top = 80, .font = BigBoldFont},
    {.kind = Entry, .objectName = "Edit3", .text = Start.tones[2], .left = 56, .top = 80, .width = 65,
     .height = 21, .tabPosition = 2},
    {.kind = Label, .objectName = "Label14", .text = ToneRange, .left = 128, .top = 88},
    {.kind = Label, .objectName = "Label15", .text = "Dauer", .left = 24, .top = 120, .font = BigBoldFont},
    {.kind = Entry, .objectName = "Edit4", .text = Start.passes, .left = 80, .top = 120, .width = 33,
     .height = 21, .tabPosition = 3},
    {.kind = Label, .objectName = "Label16", .text = "Sec", .left = 120, .top = 128},
    {.kind = Label, .objectName = "Label17", .text = "Tonmuster", .left = 24, .top = 168,
     .font = BigBoldFont},
    {.kind = Entry, .objectName = "AAABBBCC", .text = Start.pattern, .left = 128, .top = 168,
     .width = 73, .height = 21, .tabPosition = 4, .upperCase = true, .maxCharacters = 8},
    {.kind = Label, .objectName = "Label2", .text = "(\"_\" = kein Ton)", .left = 126, .top = 192},
    {.kind = Button, .objectName = "Button2", .text = "Start", .left = 66, .top = 232, .width = 99,
     .height = 25, .font = BigFont, .tabPosition = 5},
    {.kind = Entry, .objectName = "BufferEdit", .text = "0", .width = 121, .height = 21,
     .tabPosition = 6, .hidden = true, .hint = "0 Forever, will queue and play this many buffers"},
    {.kind = Button, .objectName = "Button1", .text = "Button1", .width = 75, .height = 25,
     .tabPosition = 7, .hidden = true},
};
// A missing or surplus row would shift the index of those after it, and this stops the build. Two
// swapped rows would still pass, so their order needs checking by hand.
static_assert(std::size(Controls) == MainControlCount);

// controls is a view of the static table, and font is left at its default, NormalFont.
constexpr FormDesign Design{
    .objectName = "Form1",
    .caption = "Tonkel",
    .clientWidth = 230,
    .clientHeight = 272,
    .border = BorderStyle::FixedSingle,
    .minimizeBox = true,
    .controls = Controls,
};

} // namespace

const FormDesign& mainWindowDesign() { return Design; }

const ControlDesign& mainWindowControl(MainControl control)
{
    // ToneBEntry is 4, for example, which gives the row named Edit2.
    return Controls[static_cast<int>(control)];
}

} // namespace tonkel
