#pragma once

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
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};

} // namespace tonkel
