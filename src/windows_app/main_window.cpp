#include "windows_app/main_window.h"

#include "platform/application.h"
#include "platform/win32/win32_text.h"
#include "windows_app/control_ids.h"
#include "windows_app/info_dialog.h"
#include "windows_app/native_form.h"

#include <algorithm>
#include <vector>

namespace tonkel {

MainWindow::MainWindow(MainWindowServices services)
    : window_(createForm(MainWindowClass, mainWindowDesign(), true, nullptr)),
      waveOutput_(std::move(services.waveOutput)),
      controller_({services.application, services.clock, *waveOutput_, services.beeper, services.ports,
                   services.speakerAccess},
                  *this)
{
    buildMenu();
    buildControls();
    window_.attach([this](UINT message, WPARAM wParam, LPARAM lParam) { return handle(message, wParam, lParam); });
}

MainWindow::~MainWindow()
{
    // The window goes at once; the controller and the sound device end after.
    window_.destroy();
}

void MainWindow::show(int showCommand)
{
    centreOnScreen(window_.handle());
    ShowWindow(window_.handle(), showCommand);
    UpdateWindow(window_.handle());
    // The first control in the tab order has the focus, as in a form.
    SetFocus(controls_[static_cast<std::size_t>(MainControl::ToneAEntry)]);
}

void MainWindow::buildMenu()
{
    menuBar_ = CreateMenu();
    for (const MenuDesign& menu : mainMenuDesign()) {
        HMENU popup = CreatePopupMenu();
        for (const MenuItemDesign& item : menu.items) {
            const std::wstring caption = toWide(item.caption);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE;
            info.fType = MFT_STRING | (item.radio ? MFT_RADIOCHECK : 0);
            info.wID = static_cast<UINT>(menuId(item.command));
            info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
            info.fState = controller_.menu().isChecked(item.command) ? MFS_CHECKED : MFS_UNCHECKED;
            InsertMenuItemW(popup, GetMenuItemCount(popup), TRUE, &info);
        }
        const std::wstring caption = toWide(menu.caption);
        AppendMenuW(menuBar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    }
    SetMenu(window_.handle(), menuBar_);
    // The menu shows the program's states; choosing an item only reports it.
    controller_.menu().onCheckedChanged = [this](MenuCommand item, bool checked) {
        CheckMenuItem(menuBar_, static_cast<UINT>(menuId(item)), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    };
}

void MainWindow::buildControls()
{
    std::vector<MainControl> order;
    for (int i = 0; i < MainControlCount; ++i)
        order.push_back(static_cast<MainControl>(i));
    // The dialog manager tabs in the order the controls were made; labels
    // take no focus and go last.
    std::stable_sort(order.begin(), order.end(), [](MainControl a, MainControl b) {
        const int ta = mainWindowControl(a).tabPosition;
        const int tb = mainWindowControl(b).tabPosition;
        return (ta < 0 ? MainControlCount : ta) < (tb < 0 ? MainControlCount : tb);
    });
    for (MainControl control : order)
        controls_[static_cast<std::size_t>(control)] =
            createControl(window_.handle(), mainWindowControl(control), controlId(control));
}

std::string MainWindow::text(MainControl control) const
{
    HWND window = controls_[static_cast<std::size_t>(control)];
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return fromWide(text);
}

void MainWindow::setText(MainControl control, std::string_view text)
{
    SetWindowTextW(controls_[static_cast<std::size_t>(control)], toWide(text).c_str());
}

void MainWindow::setShown(MainControl control, bool shown)
{
    ShowWindow(controls_[static_cast<std::size_t>(control)], shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::showInfoDialog()
{
    if (infoDialog_)
        infoDialog_->showModal();
}

bool MainWindow::command(int id, int notification, HWND control)
{
    if (control == nullptr && id >= menuId(MenuCommand::Quit) && id <= menuId(MenuCommand::ShowInfo)) {
        controller_.menuChosen(static_cast<MenuCommand>(id - menuId(MenuCommand::Quit)));
        return true;
    }
    if (formKeyCommand(window_.handle(), id))
        return true;
    if (notification == BN_CLICKED && control == controls_[static_cast<std::size_t>(MainControl::StartButton)]) {
        controller_.startPressed();
        return true;
    }
    if (notification == BN_CLICKED &&
        control == controls_[static_cast<std::size_t>(MainControl::SpeakerOffButton)]) {
        controller_.speakerOffPressed();
        return true;
    }
    return false;
}

std::optional<LRESULT> MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return 0;
        break;
    case WM_ACTIVATE:
        // A plain window keeps no focus of its own across activations, as a
        // dialog does: keep the focused control when another window (Info,
        // a box) takes over, and give it back when this one is active again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window_.handle(), focus))
                lastFocus_ = focus;
        } else {
            SetFocus(lastFocus_ && IsWindowVisible(lastFocus_)
                         ? lastFocus_
                         : controls_[static_cast<std::size_t>(MainControl::ToneAEntry)]);
        }
        return 0;
    case WM_CLOSE:
        // Close box, system menu or Alt+F4: the close event, then the end.
        controller_.closing();
        return 0;
    case WM_CTLCOLORSTATIC:
        return labelColours(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    return std::nullopt;
}

} // namespace tonkel
