#pragma once

#include "platform/platform_family.h"
#include "app/menu_bar.h"
#include "platform/wave_output.h"
#include "shell/main_window_controller.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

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
    PlatformFamily platformFamily;
};

// The main window in Qt widgets, built from the window's design: it shows
// the controls and the menus and passes their events to the controller,
// which does the work.
class MainWindow final : public QMainWindow, private MainWindowView {
    Q_OBJECT

public:
    MainWindow(MainWindowServices services, InfoDialog& infoDialog);
    ~MainWindow() override;

private:
    // Declared first: the controller plays through it until it is gone.
    std::unique_ptr<WaveOutput> waveOutput_;
    MainWindowController controller_;

public:
    QLabel* toneALabel;
    QLineEdit* toneAEntry;
    QLabel* toneARangeLabel;
    QLabel* toneBLabel;
    QLineEdit* toneBEntry;
    QLabel* toneBRangeLabel;
    QLabel* toneCLabel;
    QLineEdit* toneCEntry;
    QLabel* toneCRangeLabel;
    QLabel* passesLabel;
    QLineEdit* passesEntry;
    QLabel* passesUnitLabel;
    QLabel* patternLabel;
    QLineEdit* patternEntry;
    QLabel* patternNoteLabel;
    QPushButton* startButton;
    QLineEdit* queueLimitEntry;
    QPushButton* speakerOffButton;

    QMenuBar* mainMenu;
    MenuBar menus;
    MenuItem& quitItem;
    MenuItem& threeToneFamilyItem;
    MenuItem& twoToneFamilyItem;
    MenuItem& soundCardItem;
    MenuItem& pcSpeakerItem;
    MenuItem& infoItem;

    MainWindowController& controller() { return controller_; }
    TonePattern& pattern() { return controller_.pattern(); }
    const TonePattern& pattern() const { return controller_.pattern(); }
    WaveOutput& waveOutput() { return *waveOutput_; }
    SoundCardPlayer& soundCardPlayer() { return controller_.soundCardPlayer(); }
    TimerChipPlayer& timerChipPlayer() { return controller_.timerChipPlayer(); }
    BeepPlayer& beepPlayer() { return controller_.beepPlayer(); }
    StartCommand& startCommand() { return controller_.startCommand(); }
    PlatformFamily platformFamily() const { return controller_.platformFamily(); }
    QWidget* control(MainControl control) const { return controls_[static_cast<std::size_t>(control)]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string text(MainControl control) const override;
    void setText(MainControl control, std::string_view text) override;
    void setShown(MainControl control, bool shown) override;
    void showInfoDialog() override;

    void buildControls();

    Application& application_;
    InfoDialog& infoDialog_;
    std::array<QWidget*, MainControlCount> controls_{};
    bool shown_ = false;
};

} // namespace tonkel
