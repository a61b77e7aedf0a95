#pragma once

#include "app/main_window.h"
#include "app/info_dialog.h"
#include "doubles/virtual_wave_output.h"
#include "platform/application.h"
#include "doubles/virtual_clock.h"
#include "support/recording_devices.h"
#include "support/recording_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

class QAction;

namespace tonkel::test {

// A menu item as a user meets it: chosen by a click, showing a check mark.
class MenuEntry {
public:
    explicit MenuEntry(QAction* action) : action_(action) {}
    void click();
    bool isChecked() const;
    QString caption() const;
    QAction* action() const { return action_; }

private:
    QAction* action_;
};

// The main window's controls and menu items, found the way a test finds
// them in any window: by their design names.
struct WindowParts {
    explicit WindowParts(QWidget& window);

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
    MenuEntry quitItem;
    MenuEntry threeToneFamilyItem;
    MenuEntry twoToneFamilyItem;
    MenuEntry soundCardItem;
    MenuEntry pcSpeakerItem;
    MenuEntry infoItem;

    QWidget* control(MainControl control) const;

private:
    QWidget& window_;
};

// The doubles a main window needs besides its clock and wave output: boxes,
// Beep, ports and the Info dialog. Beep holds `virtualClock` for each tone.
struct WindowDoubles {
    VirtualClock virtualClock;
    RecordingDialogs dialogs;
    Application app{dialogs};
    RecordingBeeper beeper{virtualClock};
    RecordingPorts ports;
    InfoDialog info;

    MainWindowServices services(Clock& clock, std::unique_ptr<WaveOutput> waveOutput,
                                SpeakerAccess speakerAccess = SpeakerAccess::BeepService)
    {
        return {app, clock, std::move(waveOutput), beeper, ports, speakerAccess};
    }
};

// A main window on a virtual clock with doubles for every box, Beep and
// port, as the program would run it: with a virtual sound device, or with
// the wave output a test gives it.
class WindowFixture : public WindowDoubles {
public:
    explicit WindowFixture(SpeakerAccess speakerAccess = SpeakerAccess::BeepService);
    explicit WindowFixture(std::unique_ptr<WaveOutput> waveOutput);
    ~WindowFixture();

    VirtualClock& clock = virtualClock;
    VirtualWaveOutput* audio = nullptr; // owned by the form; none when the test gave one
    std::unique_ptr<MainWindow> form;
    WindowParts ui;

    MainWindowController& controller() { return form->controller(); }
    TonePattern& pattern() { return controller().pattern(); }

    // Presses "Start" as a user would.
    void pressStart();
    void advanceMs(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

private:
    std::unique_ptr<MainWindow> makeWindow(std::unique_ptr<WaveOutput> waveOutput, SpeakerAccess speakerAccess);
};

} // namespace tonkel::test
