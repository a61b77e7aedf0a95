#include "app/program_application.h"
#include "app/tform1.h"
#include "app/tfrminfo.h"
#include "platform/audio/alsa_audio_out.h"
#include "platform/linux_beeper.h"
#include "platform/x86_port_io.h"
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

    tonkel::Tfrminfo frminfo;
    tonkel::TForm1 form1({application, clock, std::make_unique<tonkel::AlsaAudioOut>(), beeper, ports},
                         frminfo);
    form1.show();
    QApplication::exec();
    return 0;
}
