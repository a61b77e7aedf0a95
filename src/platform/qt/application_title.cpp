/*
 * Takes the last component of the executable's path, extension included; an empty path falls back
 * to applicationName().
 */
#include "platform/qt/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tonkel {

QString applicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
}

} // namespace tonkel
