#pragma once

#include <QString>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QWidget;

namespace tonkel {

// The controls of the program's windows, placed by pixel as on the original
// forms; `name` is the control's name there and becomes its object name.

// A label of plain text that sizes itself to its text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                  const QFont& font);
// An entry without a length limit of its own: any text a user pastes
// reaches the Start command.
QLineEdit* makeEntry(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
// A push button that is neither default nor cancel button, so Enter in an
// entry presses nothing.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry);

} // namespace tonkel
