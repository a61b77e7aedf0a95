/*
 * Shows a ToolkitError that escapes a handler through the dialogs; other exception types pass on
 * to the caller.
 */
#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/toolkit_error.h"

namespace tonkel {

void Application::dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const ToolkitError& error) {
        dialogs_.showError(error.message());
    }
}

void Application::terminate()
{
    terminated_ = true;
    // Calling an empty std::function would throw std::bad_function_call.
    if (endLoop_)
        endLoop_();
}

} // namespace tonkel
