#pragma once

#include "design/info_dialog_design.h"
#include "design/main_window_design.h"
#include "design/menu_design.h"

namespace tonkel {

// The child-window and menu identifiers of the Win32 windows. A test driver
// finds each control by them. None is 1 or 2 (IDOK, IDCANCEL), which the
// dialog manager sends for Enter and Esc (formKeyCommand answers them).
inline constexpr int controlId(MainControl control) { return 100 + static_cast<int>(control); }
inline constexpr int controlId(InfoControl control) { return 200 + static_cast<int>(control); }
inline constexpr int menuId(MenuCommand command) { return 300 + static_cast<int>(command); }

// The main window's class name, by which a driver may find it too.
inline constexpr wchar_t MainWindowClass[] = L"TonkelMainWindow";
inline constexpr wchar_t InfoDialogClass[] = L"TonkelInfoDialog";

} // namespace tonkel
