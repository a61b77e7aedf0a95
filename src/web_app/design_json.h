#pragma once

#include <string>

namespace tonkel {

// The windows' and the menu's design as JSON, from which the page builds
// its DOM: the main window, the Info dialog and the menu bar, with every
// control at its index in the design (MainControl, InfoControl) and every
// menu item with its command (MenuCommand) as a number. Texts are UTF-8.
std::string designJson();

} // namespace tonkel
