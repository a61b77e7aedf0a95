/*
 * Creates a message-only window and routes its messages to a handler through the attached
 * SubclassedWindow. A message the handler takes is answered with 0; for the others the hook
 * returns an empty optional.
 */
#include "platform/win32/message_window.h"

namespace tonkel {

namespace {
constexpr wchar_t ClassName[] = L"TonkelMessageWindow";

void registerClassOnce()
{
    // The static's initializer runs once per process; registering the same class name again would
    // fail.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = ClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

HWND createMessageWindow()
{
    registerClassOnce();
    // The HWND_MESSAGE parent makes the window message-only: it is not shown and gets no broadcast
    // messages.
    return CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}
} // namespace

MessageWindow::MessageWindow(Handler handler) : window_(createMessageWindow())
{
    window_.attach([handler = std::move(handler)](UINT message, WPARAM wParam,
                                                  LPARAM lParam) -> std::optional<LRESULT> {
        if (handler && handler(message, wParam, lParam))
            return 0;
        return std::nullopt;
    });
}

} // namespace tonkel
