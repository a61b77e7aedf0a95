#pragma once

#include <QApplication>
#include <QByteArray>

namespace tonkel {

// Qt's application object as the program starts it. The program takes no
// settings from outside: Qt is given the program's name and none of its
// arguments, so no option of Qt's own (-reverse, -style, -platform ...)
// changes it. The environment that picks the display (DISPLAY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM) still does.
class ProgramApplication {
public:
    // `argc` and `argv` as main() gets them; only the program's name is used.
    ProgramApplication(int argc, char* argv[]);
    ProgramApplication(const ProgramApplication&) = delete;
    ProgramApplication& operator=(const ProgramApplication&) = delete;

private:
    // QApplication keeps these for its whole life.
    QByteArray name_;
    int argc_ = 1;
    char* argv_[2];
    QApplication qt_;
};

} // namespace tonkel
