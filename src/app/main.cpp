#include "app/program_application.h"
#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/linux/linux_beeper.h"
#include "platform/linux/x86_port_io.h"
#include "platform/application.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt_widgets/qt_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    const tonkel::ProgramApplication qtApplication(argc, argv);

    tonkel::QtDialogs dialogs;
    // exit(), not quit(): quit() would first ask every window to close.
    tonkel::Application application(dialogs, [] { QCoreApplication::exit(0); });
    tonkel::QtClock clock;
    tonkel::LinuxBeeper beeper;
    tonkel::X86PortIo ports;

    tonkel::InfoDialog infoDialog;
    // Linux is a protected system: Beep (through its stand-in), no ports.
    tonkel::MainWindow mainWindow({application, clock, std::make_unique<tonkel::AlsaWaveOutput>(), beeper,
                                   ports, tonkel::SpeakerAccess::BeepService},
                                  infoDialog);
    mainWindow.show();
    QApplication::exec();
    return 0;
}
