#include "platform/win32/subclassed_window.h"

namespace tonkel {

void SubclassedWindow::attach(Handler handler)
{
    handler_ = std::move(handler);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassedWindow::procedure));
}

void SubclassedWindow::destroy()
{
    if (!window_)
        return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT CALLBACK SubclassedWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<SubclassedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->handler_) {
        // No C++ exception may cross the system's frames back into the
        // loop: one the handler lets out ends here, the message answered.
        try {
            if (const std::optional<LRESULT> answer = self->handler_(message, wParam, lParam))
                return *answer;
        } catch (...) {
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace tonkel
