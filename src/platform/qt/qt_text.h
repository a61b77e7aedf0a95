#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tonkel {

// The program's texts are UTF-8; Qt's are UTF-16.
inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string toUtf8(const QString& text) { return text.toStdString(); }

} // namespace tonkel
