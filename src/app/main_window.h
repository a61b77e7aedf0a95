#pragma once

#include "pattern/start_command.h"
#include "pattern/tone_pattern.h"
#include "platform/audio/wave_output.h"
#include "platform/ports/platform_family.h"
#include "platform/toolkit/menu.h"
#include "soundcard/sound_card_player.h"
#include "speaker/beep_player.h"
#include "speaker/timer_chip_player.h"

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
    int platformFamily = HostPlatformFamily;
};

// The main window: builds the entries, the Start button and the menus, and
// binds their events and the players' timers to the Start command and the
// players, which do the work. Its own behaviour is the menus': the pager
// family shows or hides tone C and the duration, and Quit ends the program.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(MainWindowServices services, InfoDialog& infoDialog);
    ~MainWindow() override;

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
    // Hidden, as in every release: a cap on the buffers the sound card may
    // hold, and a button that switches the timer-chip speaker off.
    QLineEdit* queueLimitEntry;
    QPushButton* speakerOffButton;

    QMenuBar* mainMenu;
    Menu fileMenu;
    MenuItem& quitItem;
    Menu familyMenu;
    MenuItem& threeToneFamilyItem;
    MenuItem& twoToneFamilyItem;
    Menu outputMenu;
    MenuItem& soundCardItem;
    MenuItem& pcSpeakerItem;
    Menu infoMenu;
    MenuItem& infoItem;

    TonePattern& pattern() { return pattern_; }
    const TonePattern& pattern() const { return pattern_; }
    WaveOutput& waveOutput() { return *waveOutput_; }
    SoundCardPlayer& soundCardPlayer() { return soundCardPlayer_; }
    TimerChipPlayer& timerChipPlayer() { return timerChipPlayer_; }
    BeepPlayer& beepPlayer() { return beepPlayer_; }
    StartCommand& startCommand() { return startCommand_; }
    int platformFamily() const { return platformFamily_; }

    // What the window's own handlers do, callable as the events call them.
    void start();
    void chooseThreeToneFamily();
    void chooseTwoToneFamily();
    void chooseSoundCard();
    void choosePcSpeaker();
    void showInfo();
    void quit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void bindEvents();
    // The controls only the three-tone family shows, in the order they are
    // shown and hidden.
    std::array<QWidget*, 6> threeToneControls() const;
    // Runs a handler the way the toolkit dispatches events.
    void dispatch(const std::function<void()>& handler);
    // Where the ports are open, the speaker is switched off on the way out.
    void silenceSpeakerOnExit();

    Application& application_;
    InfoDialog& infoDialog_;
    const int platformFamily_;
    TonePattern pattern_;
    std::unique_ptr<WaveOutput> waveOutput_;
    SoundCardPlayer soundCardPlayer_;
    TimerChipPlayer timerChipPlayer_;
    BeepPlayer beepPlayer_;
    StartCommand startCommand_;
    bool shown_ = false;
};

} // namespace tonkel
