#pragma once

#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

namespace tonkel {

// The program's texts are UTF-8; Qt's are UTF-16. A text may begin with
// U+FEFF that a user typed: QString::fromUtf8 would drop it as a byte-order
// mark, and a message quoting the entry would no longer quote it whole.
inline QString toQString(std::string_view utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

inline std::string toUtf8(const QString& text) { return text.toStdString(); }

} // namespace tonkel
