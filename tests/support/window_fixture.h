#pragma once

#include "app/main_window.h"
#include "app/info_dialog.h"
#include "doubles/virtual_wave_output.h"
#include "platform/application.h"
#include "doubles/virtual_clock.h"
#include "support/recording_devices.h"
#include "support/recording_dialogs.h"

#include <QLineEdit>

#include <memory>
#include <vector>

namespace tonkel::test {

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
                                PlatformFamily platformFamily = PlatformFamily::WindowsNT)
    {
        return {app, clock, std::move(waveOutput), beeper, ports, platformFamily};
    }
};

// A main window on a virtual clock with doubles for every box, Beep and
// port, as the program would run it: with a virtual sound device, or with
// the wave output a test gives it.
class WindowFixture : public WindowDoubles {
public:
    explicit WindowFixture(PlatformFamily platformFamily = PlatformFamily::WindowsNT);
    explicit WindowFixture(std::unique_ptr<WaveOutput> waveOutput);
    ~WindowFixture();

    VirtualClock& clock = virtualClock;
    VirtualWaveOutput* audio = nullptr; // owned by the form; none when the test gave one
    std::unique_ptr<MainWindow> form;

    // Presses "Start" as a user would.
    void pressStart();
    void advanceMs(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
};

} // namespace tonkel::test
