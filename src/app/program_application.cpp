#include "app/program_application.h"

namespace tonkel {

ProgramApplication::ProgramApplication(int argc, char* argv[])
    : name_(argc > 0 && argv[0] ? QByteArray(argv[0]) : QByteArrayLiteral("tonkel")),
      argv_{name_.data(), nullptr},
      qt_(argc_, argv_)
{
    // The program ends only through "Beenden" or the close of its window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonkel.Tonkel"));
}

} // namespace tonkel
