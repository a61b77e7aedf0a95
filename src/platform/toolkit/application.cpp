/*
 * Runs event handlers so that a ToolkitError ends in the error display instead of reaching the
 * caller; exceptions of other types pass through dispatch().
 */
#include "platform/toolkit/application.h"

#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/toolkit_error.h"

#include <QCoreApplication>
#include <QFileInfo>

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
    if (endLoop_)
        endLoop_();
}

QString applicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    // For example, "/opt/bin/app" gives "app"; the application name serves only when the path is
    // empty.
    return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
}

} // namespace tonkel
