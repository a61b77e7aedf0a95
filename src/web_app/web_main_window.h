#pragma once

#include "shell/main_window_controller.h"

namespace tonkel {

class WaitingCalls;

// The main window as the page shows it. The page builds its controls and
// menus from the design; this view reads and writes them by their index in
// the design, and shows the Info dialog, waiting until it is closed.
class WebMainWindow final : public MainWindowView {
public:
    explicit WebMainWindow(WaitingCalls& waits) : waits_(waits) {}

    std::string text(MainControl control) const override;
    void setText(MainControl control, std::string_view text) override;
    void setShown(MainControl control, bool shown) override;
    void showInfoDialog() override;

    // The menu's check marks, as the program's menu model has them.
    static void showChecked(MenuCommand item, bool checked);

private:
    WaitingCalls& waits_;
};

} // namespace tonkel
