#pragma once

#include "design/main_window_design.h"

#include <QString>
#include <QWidget>

namespace tonkel::bench {

// A control of the main window, found as any window's are: by its design
// name.
template <typename Widget>
Widget* control(const QWidget& window, MainControl which)
{
    const std::string_view name = mainWindowControl(which).objectName;
    return window.findChild<Widget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace tonkel::bench
