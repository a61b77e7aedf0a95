#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace tonkel {

// A window the program made, whose messages a C++ handler answers. The
// window's procedure is replaced by one that finds this object through the
// window's user data. The window is destroyed with this object, after the
// handler has been detached, so its owner, going too, hears nothing of it.
class SubclassedWindow {
public:
    // The answer to a message, or none to leave it to DefWindowProcW.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

    explicit SubclassedWindow(HWND window) : window_(window) {}
    ~SubclassedWindow() { destroy(); }
    SubclassedWindow(const SubclassedWindow&) = delete;
    SubclassedWindow& operator=(const SubclassedWindow&) = delete;

    // From now on the handler answers the window's messages.
    void attach(Handler handler);
    // Detaches the handler and destroys the window, before this object goes
    // where its owner needs that.
    void destroy();
    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    Handler handler_;
};

} // namespace tonkel
