#pragma once

#include <QFont>

namespace tonkel {

// The window fonts by pixel height. The design's "MS Sans Serif" does not
// exist here; Liberation Sans, with Arial's metrics, takes its place at the
// same pixel sizes.
enum class UiFontSize { Normal = 11, Medium = 13, Big = 16 };

QFont uiFont(UiFontSize size, bool bold = false);

} // namespace tonkel
