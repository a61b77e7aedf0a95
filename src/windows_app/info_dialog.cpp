/*
 * Builds the dialog's window and controls once, then shows and hides that same window. showModal
 * runs a nested message loop on the calling thread until open_ turns false. The handler attached
 * to the window clears that flag through close when the button is clicked or WM_CLOSE arrives.
 */
#include "windows_app/info_dialog.h"

#include "design/info_dialog_design.h"
#include "windows_app/control_ids.h"
#include "windows_app/native_form.h"

namespace tonkel {

InfoDialog::InfoDialog(HWND owner)
    : owner_(owner), window_(createForm(InfoDialogClass, infoDialogDesign(), false, owner))
{
    // A dialog frame shows no icon in its caption; the system menu keeps
    // only what a fixed dialog offers.
    HMENU system = GetSystemMenu(window_.handle(), FALSE);
    for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        DeleteMenu(system, item, MF_BYCOMMAND);
    const FormDesign& form = infoDialogDesign();
    for (const ControlDesign& control : form.controls) {
        // The index is the control's place in the design's list, so that list must keep the order
        // of InfoControl.
        const auto index = static_cast<InfoControl>(&control - form.controls.data());
        createControl(window_.handle(), control, controlId(index));
    }
    window_.attach([this](UINT message, WPARAM wParam, LPARAM lParam) { return handle(message, wParam, lParam); });
}

void InfoDialog::showModal()
{
    if (open_)
        return;
    HWND owner = owner_;
    if (!placed_) {
        centreOnScreen(window_.handle());
        placed_ = true;
    }
    open_ = true;
    EnableWindow(owner, FALSE);
    ShowWindow(window_.handle(), SW_SHOW);
    SetFocus(GetDlgItem(window_.handle(), controlId(InfoControl::CloseButton)));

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
    ShowWindow(window_.handle(), SW_HIDE);
    open_ = false;
    // This loop has consumed the WM_QUIT, so it is posted again for the outer loop to end too.
    if (quit)
        PostQuitMessage(static_cast<int>(message.wParam));
}

void InfoDialog::close()
{
    // Only clears the flag: the loop in showModal sees it once the current message has been
    // dispatched, then hides the window.
    open_ = false;
}

std::optional<LRESULT> InfoDialog::handle(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == controlId(InfoControl::CloseButton) && HIWORD(wParam) == BN_CLICKED) {
            close();
            return 0;
        }
        // Enter clicks the focused button; Esc is swallowed here and leaves the dialog open.
        if (formKeyCommand(window_.handle(), id))
            return 0;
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
    return std::nullopt;
}

} // namespace tonkel
