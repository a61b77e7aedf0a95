#pragma once

// The main window as the benches run it: its machine's services that no
// bench measures, its controls found by their design names, and a wait
// that keeps the event loop running.

#include "design/main_window_design.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/port_io.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace tonkel::bench {

// Boxes go to the terminal: a bench must not wait for a click.
class PrintedDialogs final : public Dialogs {
public:
    MessageResult messageBox(const std::string& text, const std::string&, MessageButtons, MessageIcon) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return MessageResult::Ok;
    }
    void showMessage(const std::string& text) override
    {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::fprintf(stderr, "message: %s\n", line.c_str());
    }
    void showError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

class SilentBeeper final : public Beeper {
public:
    void beep(std::uint32_t, std::uint32_t) override {}
};

class NoPorts final : public PortIo {
public:
    std::uint8_t in(std::uint16_t) override { return 0xFF; }
    void out(std::uint16_t, std::uint8_t) override {}
};

// Runs the event loop for `ms`.
inline void runFor(std::chrono::milliseconds ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A control of the main window, found as any window's are: by its design
// name.
template <typename Widget>
Widget* control(const QWidget& window, MainControl which)
{
    const std::string_view name = mainWindowControl(which).objectName;
    return window.findChild<Widget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace tonkel::bench
