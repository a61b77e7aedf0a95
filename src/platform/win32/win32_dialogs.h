#pragma once

#include "platform/dialogs.h"

#include <windows.h>

#include <functional>
#include <string>

namespace tonkel {

// The boxes as Windows' own message boxes, texts passed as UTF-16. Each is
// modal to the window that is active, and its loop goes on delivering the
// timers' and the sound device's messages.
class Win32Dialogs final : public Dialogs {
public:
    MessageResult messageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
};

// The application's title where the program sets none: the executable's
// name without ".exe".
std::wstring applicationTitle();

} // namespace tonkel
