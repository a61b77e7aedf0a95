#pragma once

class QWidget;

namespace tonkel {

// Places a window, frame included, in the middle of its screen.
void centreOnScreen(QWidget& window);

} // namespace tonkel
