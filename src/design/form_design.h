#pragma once

#include <span>
#include <string_view>

namespace tonkel {

// The windows' design, free of any toolkit: each front end builds its own
// windows from it. Positions and sizes are pixels at 96 dots per inch; a
// position is left, top within the window's client area. Texts are UTF-8.

struct FontDesign {
    // Every font of the program's windows is of this family.
    static constexpr std::string_view Family = "MS Sans Serif";
    int pixelHeight = 11; // 8 pt
    bool bold = false;
    bool operator==(const FontDesign&) const = default;
};

inline constexpr FontDesign NormalFont{};
inline constexpr FontDesign BigBoldFont{16, true};   // 12 pt, bold
inline constexpr FontDesign BigFont{16, false};      // 12 pt
inline constexpr FontDesign MediumFont{13, false};   // 10 pt

enum class ControlKind {
    Label,       // one line of plain text, left-aligned, sized to its text
    Entry,       // a single-line entry
    Button,      // a push button, neither default nor cancel button
    CloseButton, // a push button with the toolkit's standard close picture
};

struct ControlDesign {
    ControlKind kind{};
    std::string_view objectName{}; // the control's name on the original form
    std::string_view text{};
    int left = 0;
    int top = 0;
    // 0 x 0: a label that sizes itself to its text.
    int width = 0;
    int height = 0;
    FontDesign font = NormalFont;
    int tabPosition = -1;       // -1: labels, which take no focus
    bool hidden = false;        // never shown: neither seen nor reached
    bool upperCase = false;     // an entry that turns letters into capitals
    int maxCharacters = 0;      // an entry's limit; 0: none
    bool wordWrap = false;      // a label that wraps within its width
    std::string_view hint{};    // a tooltip, where the form shows hints
};

enum class BorderStyle {
    FixedSingle, // a single line; the user cannot resize the window
    FixedDialog, // a dialog frame, not resizable
};

struct FormDesign {
    std::string_view objectName{};
    std::string_view caption{};
    int clientWidth = 0;
    int clientHeight = 0;
    BorderStyle border{};
    bool minimizeBox = false; // the system menu and close box are always there
    FontDesign font = NormalFont;
    std::span<const ControlDesign> controls{};
};

} // namespace tonkel
