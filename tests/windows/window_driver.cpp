// Drives the Windows program from outside, as a user would, through window
// messages: one command per run, its answer on standard output. Controls
// and menu items are named by their names in the design.
//
//   window_driver wait [ms]             until the main window is shown
//   window_driver set Edit1 800         the text of an entry
//   window_driver type AAABBBCC abc    keys typed into an entry, one by one
//   window_driver text Edit1
//   window_driver click Button2         a button, as a mouse click
//   window_driver tab                   the Tab key, as the keyboard sends it
//   window_driver return / escape       Enter and Esc the same way
//   window_driver focus                 the design name of the focused control
//   window_driver menu Info2            choose a menu item
//   window_driver boxes                 one line per open message box:
//                                       title TAB icon|noicon TAB text
//   window_driver box                   waits up to 10 s for a box, then as boxes
//   window_driver ok                    presses OK on the first open box and
//                                       waits until it has gone
//   window_driver info                  shown|hidden: the Info dialog
//   window_driver info-close            presses the Info dialog's button
//   window_driver close                 the main window's close box
#include "design/info_dialog_design.h"
#include "design/main_window_design.h"
#include "design/menu_design.h"
#include "platform/win32/win32_text.h"
#include "windows_app/control_ids.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

using namespace tonkel;

void say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "window_driver: %s\n", why.c_str());
    return 1;
}

// Control characters made visible, so a line break shows as what it is.
std::string visible(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown;
}

HWND mainWindow()
{
    return FindWindowW(MainWindowClass, nullptr);
}

// WM_GETTEXT, not GetWindowText, which gives only the captions of another
// process's windows, not its controls' texts.
std::wstring windowText(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

HWND control(HWND main, const std::string& name)
{
    for (int i = 0; i < MainControlCount; ++i) {
        const auto c = static_cast<MainControl>(i);
        if (mainWindowControl(c).objectName == name)
            return GetDlgItem(main, controlId(c));
    }
    return nullptr;
}

BOOL CALLBACK collectBox(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

BOOL CALLBACK findIcon(HWND child, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Static") == 0 && IsWindowVisible(child) &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0) != 0)
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

std::vector<HWND> openBoxes(HWND main)
{
    std::vector<HWND> boxes;
    EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), collectBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

int run(const std::vector<std::string>& args)
{
    if (args.empty())
        return fail("no command");
    const std::string& command = args[0];
    if (command == "wait") {
        const DWORD limit = args.size() > 1 ? std::stoul(args[1]) : 30000;
        const DWORD begin = GetTickCount();
        for (;;) {
            HWND main = mainWindow();
            if (main && IsWindowVisible(main))
                return 0;
            if (GetTickCount() - begin > limit)
                return fail("no main window");
            Sleep(10);
        }
    }
    HWND main = mainWindow();
    if (!main)
        return fail("no main window");
    if (command == "set" || command == "type" || command == "text" || command == "click") {
        if (args.size() < 2)
            return fail("which control?");
        HWND target = control(main, args[1]);
        if (!target)
            return fail("no control " + args[1]);
        if (command == "set") {
            const std::wstring text = toWide(args.size() > 2 ? args[2] : "");
            SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        } else if (command == "type") {
            SetForegroundWindow(main);
            for (wchar_t c : toWide(args.size() > 2 ? args[2] : ""))
                SendMessageW(target, WM_CHAR, c, 1);
        } else if (command == "text") {
            say(fromWide(windowText(target)));
        } else {
            // Posted: a click that opens a box returns only when it closes.
            PostMessageW(target, BM_CLICK, 0, 0);
        }
        return 0;
    }
    if (command == "tab" || command == "return" || command == "escape" || command == "focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
        if (command == "focus") {
            for (int i = 0; i < MainControlCount; ++i) {
                const auto c = static_cast<MainControl>(i);
                if (info.hwndFocus && info.hwndFocus == GetDlgItem(main, controlId(c)))
                    say(std::string(mainWindowControl(c).objectName));
            }
            return 0;
        }
        // Posted to the focused control, as the keyboard's messages are, so
        // the program's own loop hands it to the dialog manager.
        HWND target = info.hwndFocus ? info.hwndFocus : main;
        const WPARAM key = command == "tab" ? VK_TAB : command == "return" ? VK_RETURN : VK_ESCAPE;
        const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), 0);
        PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1u | scan << 16));
        PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1u | scan << 16 | 0xC0000000u));
        return 0;
    }
    if (command == "menu") {
        if (args.size() < 2)
            return fail("which item?");
        for (const MenuDesign& menu : mainMenuDesign())
            for (const MenuItemDesign& item : menu.items)
                if (item.objectName == args[1]) {
                    PostMessageW(main, WM_COMMAND, MAKEWPARAM(menuId(item.command), 0), 0);
                    return 0;
                }
        return fail("no menu item " + args[1]);
    }
    if (command == "boxes" || command == "box") {
        const DWORD begin = GetTickCount();
        while (command == "box" && openBoxes(main).empty() && GetTickCount() - begin < 10000)
            Sleep(20);
        for (HWND box : openBoxes(main)) {
            // A message box shows its text in the static control 0xFFFF, and
            // its icon, if any, in a static control of the icon kind that holds one.
            const std::string text = fromWide(windowText(GetDlgItem(box, 0xFFFF)));
            bool icon = false;
            EnumChildWindows(box, findIcon, reinterpret_cast<LPARAM>(&icon));
            say(fromWide(windowText(box)) + "\t" + (icon ? "icon" : "noicon") + "\t" + visible(text));
        }
        return 0;
    }
    if (command == "ok") {
        const auto boxes = openBoxes(main);
        if (boxes.empty())
            return fail("no box open");
        HWND box = boxes.front();
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Returns once the box has gone, so the next command sees what follows.
        const DWORD begin = GetTickCount();
        while (IsWindow(box) && IsWindowVisible(box) && GetTickCount() - begin < 10000)
            Sleep(10);
        return 0;
    }
    if (command == "info" || command == "info-close") {
        HWND info = FindWindowW(InfoDialogClass, nullptr);
        if (!info)
            return fail("no Info dialog");
        if (command == "info")
            say(IsWindowVisible(info) ? "shown" : "hidden");
        else
            PostMessageW(GetDlgItem(info, controlId(InfoControl::CloseButton)), BM_CLICK, 0, 0);
        return 0;
    }
    if (command == "close") {
        PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
    }
    return fail("unknown command " + command);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(fromWide(argv[i]));
    try {
        return run(args);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
