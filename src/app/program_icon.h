#pragma once

#include <QIcon>
#include <QImage>

namespace tonkel {

// The program's icon, 32 x 32 in 16 colours: a black chip in a dual-in-line
// package on the diagonal, with yellow pins.
QImage programIconImage();
QIcon programIcon();

} // namespace tonkel
