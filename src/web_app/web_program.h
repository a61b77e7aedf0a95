#pragma once

#include "platform/application.h"
#include "platform/web/web_audio_wave_output.h"
#include "platform/web/web_beeper.h"
#include "platform/web/web_clock.h"
#include "shell/main_window_controller.h"
#include "web_app/held_clock.h"
#include "web_app/no_port_io.h"
#include "web_app/waiting_beeper.h"
#include "web_app/web_dialogs.h"
#include "web_app/web_main_window.h"

namespace tonkel {

// The program on the page: the machine it runs on and the main window's
// controller, made once the page has built its window from the design.
class WebProgram {
public:
    WebProgram();

    // The page's events, by the design's numbers.
    void buttonPressed(int control);
    void menuChosen(int command);
    void deliverHeldTicks() { clock_.deliverHeldTicks(); }

private:
    WaitingCalls& waits_;
    WebDialogs dialogs_;
    Application application_;
    WebClock pageClock_;
    HeldClock clock_;
    WebAudioWaveOutput waveOutput_;
    WebBeeper pageBeeper_;
    WaitingBeeper beeper_;
    NoPortIo ports_;
    WebMainWindow window_;
    MainWindowController controller_;
};

} // namespace tonkel
