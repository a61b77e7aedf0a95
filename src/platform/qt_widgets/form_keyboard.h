#pragma once

class QWidget;

namespace tonkel {

// Gives a form the keyboard of the original toolkit where Qt's differs.
// Each rule acts on a key that the focused control has left unused:
// - Enter presses the focused push button (Space already does). Enter in an
//   entry presses nothing: no form of the program has a default button.
// - Esc does nothing: it would press the form's cancel button, and no form
//   of the program has one (a QDialog would otherwise close itself).
// - A letter typed without Ctrl or Alt is the access key of a caption
//   ("&Schließen": S) when the focused control takes no text, as Alt+letter
//   is everywhere: it presses that button, or moves to the control a
//   label names. Where several captions share the key, each press moves to
//   the next of them and presses nothing.
// Message boxes keep their own keys (Esc closes one); they are not forms.
void installFormKeyboard(QWidget& form);

} // namespace tonkel
