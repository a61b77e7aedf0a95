/*
 * Shows message boxes: texts go from UTF-8 to UTF-16, buttons and icon become MessageBoxW style
 * bits, and the button pressed comes back as a MessageResult. The three methods all end in runBox,
 * which picks the owner window and translates the answer. The two simple ones take the
 * executable's name as their title and drop the answer.
 */
#include "platform/win32/win32_dialogs.h"

#include "platform/win32/win32_text.h"

namespace tonkel {

namespace {

UINT flags(MessageButtons buttons, MessageIcon icon)
{
    UINT value = 0;
    switch (buttons) {
    case MessageButtons::Ok: value = MB_OK; break;
    case MessageButtons::OkCancel: value = MB_OKCANCEL; break;
    case MessageButtons::YesNo: value = MB_YESNO; break;
    }
    // Buttons and icon sit in separate bit fields of the style, so the icon can be or-ed on: YesNo
    // with Warning gives MB_YESNO | MB_ICONWARNING.
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: value |= MB_ICONINFORMATION; break;
    case MessageIcon::Warning: value |= MB_ICONWARNING; break;
    case MessageIcon::Error: value |= MB_ICONERROR; break;
    case MessageIcon::Question: value |= MB_ICONQUESTION; break;
    }
    return value;
}

MessageResult runBox(const std::wstring& text, const std::wstring& title, UINT style)
{
    // Owned by the active window of this thread, which the box disables
    // while it is open; with none, the box disables all of the thread's.
    HWND owner = GetActiveWindow();
    if (!owner)
        style |= MB_TASKMODAL;
    switch (MessageBoxW(owner, text.c_str(), title.c_str(), style)) {
    case IDCANCEL: return MessageResult::Cancel;
    case IDYES: return MessageResult::Yes;
    case IDNO: return MessageResult::No;
    // IDOK lands here, and so does the 0 that MessageBoxW returns when it cannot show the box.
    default: return MessageResult::Ok;
    }
}

} // namespace

std::wstring applicationTitle()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find_last_of(L'.');
    // A dot at the very front is kept, so the cut leaves some text: "tool.exe" gives "tool", while
    // ".exe" stays as it is.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

MessageResult Win32Dialogs::messageBox(const std::string& text, const std::string& title,
                                       MessageButtons buttons, MessageIcon icon)
{
    return runBox(toWide(text), toWide(title), flags(buttons, icon));
}

void Win32Dialogs::showMessage(const std::string& text)
{
    runBox(toWide(text), applicationTitle(), MB_OK);
}

void Win32Dialogs::showError(const std::string& text)
{
    runBox(toWide(text), applicationTitle(), MB_OK | MB_ICONERROR);
}

} // namespace tonkel
