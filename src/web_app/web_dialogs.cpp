#include "web_app/web_dialogs.h"

#include "web_app/waiting_calls.h"

#include <emscripten.h>

#include <memory>

namespace tonkel {
namespace {

// The page answers with the button pressed, as a MessageResult.
EM_ASYNC_JS(int, showBoxAndWait, (const char* text, const char* title, int buttons, int icon), {
    return await Module.tonkelPage.showBox(UTF8ToString(text), UTF8ToString(title), buttons, icon);
});

} // namespace

MessageResult WebDialogs::messageBox(const std::string& text, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon)
{
    // A deferred box outlives this call, and its answer goes nowhere: the
    // caller has been answered OK, as if the box had been closed.
    auto answer = std::make_shared<int>(static_cast<int>(MessageResult::Ok));
    waits_.run(WaitingCalls::Kind::Box, [answer, text, title, buttons, icon] {
        *answer = showBoxAndWait(text.c_str(), title.c_str(), static_cast<int>(buttons),
                                 static_cast<int>(icon));
    });
    return static_cast<MessageResult>(*answer);
}

void WebDialogs::showMessage(const std::string& text)
{
    messageBox(text, WebApplicationTitle, MessageButtons::Ok, MessageIcon::None);
}

void WebDialogs::showError(const std::string& text)
{
    messageBox(text, WebApplicationTitle, MessageButtons::Ok, MessageIcon::Error);
}

} // namespace tonkel
