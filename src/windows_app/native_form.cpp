/*
 * Turns the design's forms and controls into Win32 windows and supplies the keyboard, icon and
 * colour handling that the windows share. createForm makes sure the class exists, works out the
 * outer size and makes the window hidden; createControl then adds the children in their design
 * fonts. dialogKeyboard belongs in a message loop ahead of dispatch, and formKeyCommand answers
 * the WM_COMMAND that the dialog manager sends for Enter and Esc.
 */
#include "windows_app/native_form.h"

#include "platform/win32/win32_text.h"

#include <utility>

namespace tonkel {

HFONT designFont(const FontDesign& font)
{
    // One font per height and weight, kept until the process ends. Controls share the handles, so
    // no control's owner may delete one.
    static std::map<std::pair<int, bool>, HFONT> fonts;
    const auto key = std::make_pair(font.pixelHeight, font.bold);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    // A negative height is the characters' height in pixels, as the design
    // gives it; Windows maps the bitmap font to its nearest size.
    const std::wstring family = toWide(FontDesign::Family);
    HFONT made = CreateFontW(-font.pixelHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    fonts.emplace(key, made);
    return made;
}

DWORD formStyle(const FormDesign& form)
{
    // WS_VISIBLE is left out, so a form stays hidden until it is shown explicitly.
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (form.border == BorderStyle::FixedSingle)
        style |= WS_OVERLAPPED | WS_BORDER;
    else
        style |= WS_POPUP | DS_MODALFRAME;
    if (form.minimizeBox)
        style |= WS_MINIMIZEBOX;
    return style;
}

DWORD formExStyle(const FormDesign& form)
{
    return form.border == BorderStyle::FixedDialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT
                                                   : WS_EX_CONTROLPARENT;
}

SIZE formOuterSize(const FormDesign& form, bool withMenu)
{
    // The design gives the client area; frame, caption and a one-row menu bar come on top. The
    // call moves left and top below zero, so the size is the distance between edges: a 400 pixel
    // client with 3 pixel borders runs from -3 to 403, which makes 406.
    RECT rect{0, 0, form.clientWidth, form.clientHeight};
    AdjustWindowRectEx(&rect, formStyle(form), withMenu ? TRUE : FALSE, formExStyle(form));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void centreOnScreen(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Centred on the primary screen: a window 400 wide on a screen of 1920 starts at 760.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

SIZE textSize(HWND parent, HFONT font, const std::wstring& text)
{
    HDC dc = GetDC(parent);
    // The extent is measured in whatever font the context holds, so the label's font goes in
    // first; the old one is put back before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    return size;
}

} // namespace

HWND createControl(HWND parent, const ControlDesign& design, int id)
{
    const std::wstring text = toWide(design.text);
    const HFONT font = designFont(design.font);
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | (design.hidden ? 0 : WS_VISIBLE);
    DWORD exStyle = 0;
    int width = design.width;
    int height = design.height;
    switch (design.kind) {
    case ControlKind::Label:
        style |= SS_LEFT | SS_NOPREFIX;
        if (width == 0 && height == 0) {
            // A label sizes itself to its one line of text.
            const SIZE size = textSize(parent, font, text);
            width = size.cx;
            height = size.cy;
        }
        break;
    case ControlKind::Entry:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
        exStyle |= WS_EX_CLIENTEDGE;
        if (design.upperCase)
            style |= ES_UPPERCASE;
        break;
    case ControlKind::Button:
    case ControlKind::CloseButton:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
    }
    // For a child window the menu argument carries the control's identifier, by which GetDlgItem
    // finds it and WM_COMMAND names it.
    HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), style, design.left, design.top, width,
                                   height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Without a positive limit the edit control keeps its default one.
    if (design.kind == ControlKind::Entry && design.maxCharacters > 0)
        SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(design.maxCharacters), 0);
    return control;
}

HICON programIcon(bool small)
{
    const int size = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    // LR_SHARED leaves the icon to the system, so no caller has to destroy it.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size,
                                         LR_DEFAULTCOLOR | LR_SHARED));
}

bool dialogKeyboard(MSG& message)
{
    // Only keys: every other message, the timers' and the sound device's
    // on the hidden windows among them, goes the usual way.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd)
        return false;
    // The root is the form that holds the key's target, so the same function serves the main
    // window's loop and the dialog's. True means the key has been dealt with, and the caller must
    // not translate or dispatch it again.
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    return top && IsDialogMessageW(top, &message);
}

bool formKeyCommand(HWND form, int id)
{
    if (id == IDOK) {
        HWND focus = GetFocus();
        wchar_t windowClass[16] = {};
        // Enter clicks the focused control only if it is a button; in an entry it does nothing,
        // but still counts as answered.
        if (focus && IsChild(form, focus) && GetClassNameW(focus, windowClass, 16) &&
            lstrcmpiW(windowClass, L"Button") == 0)
            SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    // Esc is reported as answered without any action.
    return id == IDCANCEL;
}

void registerFormClass(const wchar_t* className)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A class name can be registered only once per module, so a later form of the same class uses
    // the existing registration.
    if (GetClassInfoExW(instance, className, &windowClass))
        return;
    // The class itself has default behaviour only; a form's own comes from the handler its owner
    // attaches after creation.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // A system colour given in place of a brush must be raised by one, so that colour 0 differs
    // from no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = programIcon(false);
    windowClass.hIconSm = programIcon(true);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

HWND createForm(const wchar_t* className, const FormDesign& form, bool withMenu, HWND owner)
{
    registerFormClass(className);
    const SIZE outer = formOuterSize(form, withMenu);
    const std::wstring caption = toWide(form.caption);
    return CreateWindowExW(formExStyle(form), className, caption.c_str(), formStyle(form), CW_USEDEFAULT,
                           CW_USEDEFAULT, outer.cx, outer.cy, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

LRESULT labelColours(HDC dc)
{
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The brush fills the label's area and the background colour lies behind its characters, so
    // both use the same system colour. The system owns this brush; it must not be deleted.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

} // namespace tonkel
