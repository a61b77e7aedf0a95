#pragma once

#include "design/form_design.h"

#include <QFont>

#include <span>
#include <vector>

class QWidget;

namespace tonkel {

// The design's "MS Sans Serif" does not exist here; Liberation Sans, with
// Arial's metrics, takes its place at the same pixel sizes.
QFont uiFont(const FontDesign& font);

// Gives a window its design's object name, caption, font and border. Its
// client area is left to the caller, since a main window's lies below its
// menu bar.
void applyFormDesign(QWidget& window, const FormDesign& design);

// Builds each control of `controls` on `parent`, in order, placed by pixel
// as on the original form, and chains the tab order by tab position.
// Labels are plain text sized to their text; entries have no length limit
// but the design's, so any text a user pastes reaches the Start command;
// buttons are neither default nor cancel button, so Enter in an entry
// presses nothing.
std::vector<QWidget*> buildControls(QWidget& parent, std::span<const ControlDesign> controls);

} // namespace tonkel
