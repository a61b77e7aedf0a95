#pragma once

#include "platform/speaker_access.h"
#include "app/menu_bar.h"
#include "platform/wave_output.h"
#include "shell/main_window_controller.h"

#include <QMainWindow>

#include <array>
#include <memory>


namespace tonkel {

class Application;
class Beeper;
class Clock;
class InfoDialog;
class PortIo;

// What the main window needs of the machine it runs on.
struct MainWindowServices {
    Application& application;
    Clock& clock;
    std::unique_ptr<WaveOutput> waveOutput;
    Beeper& beeper;
    PortIo& ports;
    SpeakerAccess speakerAccess;
};

// The main window in Qt widgets, built from the window's design: it shows
// the controls and the menus and passes their events to the controller,
// which does the work.
class MainWindow final : public QMainWindow, private MainWindowView {
    Q_OBJECT

public:
    MainWindow(MainWindowServices services, InfoDialog& infoDialog);
    ~MainWindow() override;

    // The window's behaviour; tests reach the pattern and the players
    // through it, and the controls by their design names.
    MainWindowController& controller() { return controller_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string text(MainControl control) const override;
    void setText(MainControl control, std::string_view text) override;
    void setShown(MainControl control, bool shown) override;
    void showInfoDialog() override;

    void buildControls();
    QWidget* control(MainControl control) const { return controls_[static_cast<std::size_t>(control)]; }

    // Declared first: the controller plays through it until it is gone.
    std::unique_ptr<WaveOutput> waveOutput_;
    MainWindowController controller_;
    MenuBar menus_;
    InfoDialog& infoDialog_;
    std::array<QWidget*, MainControlCount> controls_{};
    bool shown_ = false;
};

} // namespace tonkel
