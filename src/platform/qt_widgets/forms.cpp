/*
 * Centres a window within the part of its screen that taskbars and panels leave free.
 */
#include "platform/qt_widgets/forms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tonkel {

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    // move() places the frame's corner, not the client area's.
    window.move(frame.topLeft());
}

} // namespace tonkel
