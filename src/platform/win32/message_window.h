#pragma once

#include "platform/win32/subclassed_window.h"

#include <windows.h>

#include <functional>

namespace tonkel {

// A hidden message-only window of the GUI thread. Timer ticks and the wave
// device's notices arrive at it as window messages, so every loop of the
// thread, modal boxes included, delivers them.
class MessageWindow {
public:
    // True when the message was handled.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit MessageWindow(Handler handler);

    HWND handle() const { return window_.handle(); }

private:
    SubclassedWindow window_;
};

} // namespace tonkel
