#pragma once

#include "design/main_window_design.h"
#include "doubles/virtual_clock.h"
#include "doubles/virtual_wave_output.h"
#include "platform/application.h"
#include "shell/main_window_controller.h"
#include "support/recording_devices.h"
#include "support/recording_dialogs.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tonkel::test {

// A window as the main window's behaviour sees it: every control keeps its
// text, starting from the design's, and every change of what is shown is
// recorded in order.
class RecordingView final : public MainWindowView {
public:
    RecordingView();

    std::string text(MainControl control) const override { return texts.at(control); }
    void setText(MainControl control, std::string_view text) override { texts[control] = text; }
    void setShown(MainControl control, bool shown) override { changes.push_back({control, shown}); }
    void showInfoDialog() override { ++infoShown; }

    struct Change {
        MainControl control;
        bool shown;
        bool operator==(const Change&) const = default;
    };
    std::map<MainControl, std::string> texts;
    std::vector<Change> changes;
    int infoShown = 0;
};

// The main window's behaviour with no toolkit at all: the controller on a
// virtual clock and a virtual sound device, with doubles for every box, Beep
// and port. What a user does is a call to the controller; Beep holds the
// virtual clock for each tone, as the real one holds the thread.
class ShellFixture {
public:
    explicit ShellFixture(SpeakerAccess speakerAccess = SpeakerAccess::BeepService);

    VirtualClock clock;
    RecordingDialogs dialogs;
    Application app{dialogs};
    RecordingBeeper beeper{clock};
    RecordingPorts ports;
    VirtualWaveOutput device{clock};
    VirtualWaveOutput* const audio = &device;
    RecordingView view;
    MainWindowController controller;

    // What a user does.
    void enter(MainControl entry, std::string_view text) { view.texts[entry] = text; }
    void choose(MenuCommand item) { controller.menuChosen(item); }
    void pressStart() { controller.startPressed(); }
    void advanceMs(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    // What the window's behaviour holds.
    TonePattern& pattern() { return controller.pattern(); }
    VirtualWaveOutput& waveOutput() { return device; }
    SoundCardPlayer& soundCardPlayer() { return controller.soundCardPlayer(); }
    BeepPlayer& beepPlayer() { return controller.beepPlayer(); }
    TimerChipPlayer& timerChipPlayer() { return controller.timerChipPlayer(); }
};

// The entries of one Start on the PC speaker.
struct SpeakerEntries {
    std::string pattern;
    std::string a = "800";
    std::string b = "1010";
    std::string c = "1200";
    std::string duration = "5";
};

// Fills the entries, chooses "PC-Lautsprecher" from the menu and presses
// "Start", as a user would.
void startOnSpeaker(ShellFixture& fixture, const SpeakerEntries& entries);

} // namespace tonkel::test
