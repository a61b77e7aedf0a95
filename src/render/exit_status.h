#pragma once

#include <QString>

namespace tonkel {

enum ExitStatus : int {
    Done = 0,
    DeviceFailed = 1, // a file or the sound device
    Refused = 2,      // bad options or input; nothing written
    Stopped = 130,    // SIGINT or SIGTERM
};

// A line on standard error, as it is.
void printLine(const QString& line);
// One of this program's own messages: "tonkel-render: <message>".
void printError(const QString& message);

} // namespace tonkel
