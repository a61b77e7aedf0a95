#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace tonkel::fuzz {

// A property does not hold: say which and stop, so the fuzzer keeps the
// input that showed it.
[[noreturn]] inline void failure(const QString& what)
{
    std::fprintf(stderr, "\nproperty violated: %s\n", qUtf8Printable(what));
    std::abort();
}

// The text as code units, so that invisible and odd characters show.
inline QString shown(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return out + u'"';
}

} // namespace tonkel::fuzz
