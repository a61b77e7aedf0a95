#include "windows_app/info_dialog.h"

#include "design/info_dialog_design.h"
#include "platform/win32/win32_text.h"
#include "windows_app/control_ids.h"
#include "windows_app/native_form.h"

namespace tonkel {

InfoDialog::InfoDialog(HWND owner) : owner_(owner)
{
    registerFormClass(InfoDialogClass);
    const FormDesign& form = infoDialogDesign();
    const SIZE outer = formOuterSize(form, false);
    const std::wstring caption = toWide(form.caption);
    window_ = CreateWindowExW(formExStyle(form), InfoDialogClass, caption.c_str(), formStyle(form), CW_USEDEFAULT,
                              CW_USEDEFAULT, outer.cx, outer.cy, owner_, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    // A dialog frame shows no icon in its caption; the system menu keeps
    // only what a fixed dialog offers.
    HMENU system = GetSystemMenu(window_, FALSE);
    for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        DeleteMenu(system, item, MF_BYCOMMAND);
    for (const ControlDesign& control : form.controls) {
        const auto index = static_cast<InfoControl>(&control - form.controls.data());
        createControl(window_, control, controlId(index));
    }
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoDialog::procedure));
}

InfoDialog::~InfoDialog()
{
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void InfoDialog::showModal()
{
    if (open_)
        return;
    HWND owner = owner_;
    if (!placed_) {
        centreOnScreen(window_);
        placed_ = true;
    }
    open_ = true;
    EnableWindow(owner, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetFocus(GetDlgItem(window_, controlId(InfoControl::CloseButton)));

    MSG message;
    bool quit = false;
    while (open_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            break;
        }
        if (got < 0)
            break;
        if (!dialogKeyboard(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Enabled before the dialog goes, so the main window takes the focus.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
    ShowWindow(window_, SW_HIDE);
    open_ = false;
    if (quit)
        PostQuitMessage(static_cast<int>(message.wParam));
}

void InfoDialog::close()
{
    open_ = false;
}

LRESULT CALLBACK InfoDialog::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<InfoDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT InfoDialog::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == controlId(InfoControl::CloseButton) && HIWORD(wParam) == BN_CLICKED) {
            close();
            return 0;
        }
        if (id == IDOK) {
            // Enter on the focused button, the dialog's only focusable one.
            HWND focus = GetFocus();
            if (focus == GetDlgItem(window_, controlId(InfoControl::CloseButton)))
                close();
            return 0;
        }
        if (id == IDCANCEL)
            return 0; // Esc does nothing
        break;
    }
    case WM_CLOSE:
        close();
        return 0;
    case WM_CTLCOLORSTATIC:
        return labelColours(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace tonkel
