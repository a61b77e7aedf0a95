/*
 * Reads and writes the page's controls through small JavaScript bridges, passing enum values as
 * plain integers. Text crosses as UTF-8 in the module's memory. The Info dialog goes through the
 * shared wait queue, because showing it suspends the module.
 */
#include "web_app/web_main_window.h"

#include "web_app/waiting_calls.h"

#include <emscripten.h>

#include <string>

namespace tonkel {
namespace {

EM_JS(int, controlTextBytes, (int control), {
    return lengthBytesUTF8(Module.tonkelPage.text(control));
});
EM_JS(void, copyControlText, (int control, char* buffer, int size), {
    stringToUTF8(Module.tonkelPage.text(control), buffer, size);
});
EM_JS(void, setControlText, (int control, const char* text, int bytes), {
    Module.tonkelPage.setText(control, UTF8ToString(text, bytes));
});
EM_JS(void, setControlShown, (int control, int shown), {
    Module.tonkelPage.setShown(control, !!shown);
});
EM_JS(void, setItemChecked, (int command, int checked), {
    Module.tonkelPage.setChecked(command, !!checked);
});
EM_ASYNC_JS(void, showInfoAndWait, (), {
    await Module.tonkelPage.showInfo();
});

} // namespace

std::string WebMainWindow::text(MainControl control) const
{
    const int bytes = controlTextBytes(static_cast<int>(control));
    // One byte more than the text, since stringToUTF8 counts its terminating zero in the size; the
    // resize below drops it. For "abc" that is 3 bytes and a buffer of 4.
    std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
    copyControlText(static_cast<int>(control), text.data(), bytes + 1);
    text.resize(static_cast<std::size_t>(bytes));
    return text;
}

void WebMainWindow::setText(MainControl control, std::string_view text)
{
    // The view need not end in a zero, so its byte length goes along.
    setControlText(static_cast<int>(control), text.data(), static_cast<int>(text.size()));
}

void WebMainWindow::setShown(MainControl control, bool shown)
{
    setControlShown(static_cast<int>(control), shown);
}

void WebMainWindow::showInfoDialog()
{
    waits_.run(WaitingCalls::Kind::Box, [] { showInfoAndWait(); });
}

void WebMainWindow::showChecked(MenuCommand item, bool checked)
{
    setItemChecked(static_cast<int>(item), checked);
}

} // namespace tonkel
