#pragma once

#include "platform/speaker_access.h"
#include "platform/wave_output.h"
#include "platform/win32/subclassed_window.h"
#include "shell/main_window_controller.h"

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

namespace tonkel {

class Application;
class Beeper;
class Clock;
class InfoDialog;
class PortIo;

struct MainWindowServices {
    Application& application;
    Clock& clock;
    std::unique_ptr<WaveOutput> waveOutput;
    Beeper& beeper;
    PortIo& ports;
    SpeakerAccess speakerAccess;
};

// The main window as a native Win32 window with its menu bar, built from the
// window's and the menu's design. It passes every event to the controller,
// which does the work, and shows what the controller asks it to.
class MainWindow final : private MainWindowView {
public:
    explicit MainWindow(MainWindowServices services);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows the window centred on the screen.
    void show(int showCommand);
    HWND handle() const { return window_.handle(); }
    // The Info dialog, made after the main window, as its owned window.
    void setInfoDialog(InfoDialog& infoDialog) { infoDialog_ = &infoDialog; }

private:
    std::string text(MainControl control) const override;
    void setText(MainControl control, std::string_view text) override;
    void setShown(MainControl control, bool shown) override;
    void showInfoDialog() override;

    void buildMenu();
    void buildControls();
    bool command(int id, int notification, HWND control);
    std::optional<LRESULT> handle(UINT message, WPARAM wParam, LPARAM lParam);

    InfoDialog* infoDialog_ = nullptr;
    // Made before the controller, which opens the stream through it, and
    // the window before both, since the controller shows into it.
    SubclassedWindow window_;
    std::unique_ptr<WaveOutput> waveOutput_;
    MainWindowController controller_;
    HMENU menuBar_ = nullptr;
    std::array<HWND, MainControlCount> controls_{};
    HWND lastFocus_ = nullptr;
};

} // namespace tonkel
