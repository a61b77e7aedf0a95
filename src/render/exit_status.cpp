/*
 * Writes lines to standard error in the local 8-bit encoding, flushing after each; printError adds
 * the prefix and goes through printLine.
 */
#include "render/exit_status.h"

#include <cstdio>

namespace tonkel {

void printLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void printError(const QString& message) { printLine(QStringLiteral("tonkel-render: ") + message); }

} // namespace tonkel
