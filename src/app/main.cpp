#include "app/program_application.h"
#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/audio/alsa_wave_output.h"
#include "platform/beep/linux_beeper.h"
#include "platform/ports/x86_port_io.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/qt_clock.h"
#include "platform/toolkit/qt_dialogs.h"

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
    tonkel::MainWindow mainWindow(
        {application, clock, std::make_unique<tonkel::AlsaWaveOutput>(), beeper, ports}, infoDialog);
    mainWindow.show();
    QApplication::exec();
    return 0;
}
