#pragma once

#include "design/main_window_design.h"
#include "design/menu_design.h"
#include "pattern/pager_family.h"
#include "pattern/tone_pattern.h"
#include "platform/speaker_access.h"
#include "shell/menu_model.h"
#include "shell/start_command.h"
#include "soundcard/sound_card_player.h"
#include "speaker/beep_player.h"
#include "speaker/timer_chip_player.h"

#include <functional>
#include <string>
#include <string_view>

namespace tonkel {

class Application;
class Beeper;
class Clock;
class PortIo;
class WaveOutput;

// What the main window's behaviour needs of a toolkit's window.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // Texts are UTF-8.
    virtual std::string text(MainControl control) const = 0;
    virtual void setText(MainControl control, std::string_view text) = 0;
    virtual void setShown(MainControl control, bool shown) = 0;
    // Shows the Info dialog modally and returns when it has been closed.
    virtual void showInfoDialog() = 0;
};

// What the main window needs of the machine it runs on.
struct MachineServices {
    Application& application;
    Clock& clock;
    WaveOutput& waveOutput;
    Beeper& beeper;
    PortIo& ports;
    SpeakerAccess speakerAccess;
};

// The main window's behaviour, whatever toolkit shows it: owns the pattern,
// the Start command and the players, binds the players' timers and the
// stream's fill calls to them, and handles the window's events. Every
// handler runs the way the toolkit dispatches events, so an error it raises
// is shown and ends only that handler. Its own behaviour is the menus': the
// pager family shows or hides tone C and the duration, the output choice is
// a check mark, and Quit ends the program.
class MainWindowController {
public:
    MainWindowController(MachineServices machine, MainWindowView& view);
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // The events of the window.
    void startPressed();
    void speakerOffPressed();
    void menuChosen(MenuCommand command);
    // The user closes the main window: the program ends once the window's
    // own close has run.
    void closing();

    MenuModel& menu() { return menu_; }
    const MenuModel& menu() const { return menu_; }
    TonePattern& pattern() { return pattern_; }
    const TonePattern& pattern() const { return pattern_; }
    SoundCardPlayer& soundCardPlayer() { return soundCardPlayer_; }
    TimerChipPlayer& timerChipPlayer() { return timerChipPlayer_; }
    BeepPlayer& beepPlayer() { return beepPlayer_; }
    StartCommand& startCommand() { return startCommand_; }
    // The family whose menu item is checked, which the next Start plays.
    const PagerFamily& checkedFamily() const;

private:
    void dispatch(const std::function<void()>& handler);
    void start();
    void chooseFamily(int row);
    void quit();
    // Where the ports are open, the speaker is switched off on the way out.
    void silenceSpeakerOnExit();

    Application& application_;
    MainWindowView& view_;
    const SpeakerAccess speakerAccess_;
    MenuModel menu_;
    TonePattern pattern_;
    SoundCardPlayer soundCardPlayer_;
    TimerChipPlayer timerChipPlayer_;
    BeepPlayer beepPlayer_;
    StartCommand startCommand_;
};

} // namespace tonkel
