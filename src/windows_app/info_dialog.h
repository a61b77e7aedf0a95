#pragma once

#include "platform/win32/subclassed_window.h"

#include <windows.h>

#include <optional>

namespace tonkel {

// The Info dialog as a native window built from its design: made hidden at
// start-up, shown modally over the main window on request, hidden again
// when it is closed, and opened where it was last.
class InfoDialog {
public:
    // Owned by `owner` from the start, so it stays above it and the task
    // bar shows no button of its own.
    explicit InfoDialog(HWND owner);

    // Disables the owner, shows the dialog and runs a message loop of its
    // own until the dialog is closed; timers and sound go on meanwhile.
    void showModal();
    HWND handle() const { return window_.handle(); }

private:
    std::optional<LRESULT> handle(UINT message, WPARAM wParam, LPARAM lParam);
    void close();

    HWND owner_;
    SubclassedWindow window_;
    bool open_ = false;
    bool placed_ = false;
};

} // namespace tonkel
