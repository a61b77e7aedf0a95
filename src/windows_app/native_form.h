#pragma once

#include "design/form_design.h"

#include <windows.h>

#include <map>

namespace tonkel {

// The design's fonts as GDI fonts, made once and kept for the program's life.
HFONT designFont(const FontDesign& font);

// The window styles of a form's border and border icons.
DWORD formStyle(const FormDesign& form);
DWORD formExStyle(const FormDesign& form);

// The outer size of a form whose client area is the design's, with or
// without a menu bar above it.
SIZE formOuterSize(const FormDesign& form, bool withMenu);

// Moves `window` to the centre of the screen.
void centreOnScreen(HWND window);

// Creates the control as a child of `parent`, in the design's place, font
// and behaviour. Controls are made in the order of their tab positions, so
// the dialog manager's Tab follows it.
HWND createControl(HWND parent, const ControlDesign& design, int id);

// The program's icon from the executable's resources, large or small.
HICON programIcon(bool small);

// Answers WM_CTLCOLORSTATIC: labels on the form's face, in the window-text
// colour.
LRESULT labelColours(HDC dc);

// Registers, the first time it is asked for, the window class of a form:
// the dialog face colour, the arrow and the program's icon.
void registerFormClass(const wchar_t* className);

// Creates a form's window, hidden, in its registered class, with its design's
// caption, border and client size, room for a menu bar if it has one, and
// owned by `owner` where one is given.
HWND createForm(const wchar_t* className, const FormDesign& form, bool withMenu, HWND owner);

// Lets the dialog manager handle Tab, Enter on a button and access keys in
// the windows made here; true when it took the message.
bool dialogKeyboard(MSG& message);

// Answers the commands by which the dialog manager reports Enter (IDOK) and
// Esc (IDCANCEL) to a form. A form has no default button: Enter presses the
// focused push button, as a click does, and does nothing in an entry; Esc
// does nothing. True when the command was one of them.
bool formKeyCommand(HWND form, int id);

} // namespace tonkel
