#pragma once

#include "pattern/pager_family.h"
#include "pattern/tone_pattern.h"

#include <QString>
#include <QStringList>

namespace tonkel {

// What the command line asks for, once its entries have passed the same
// checks as the window's Start.
struct RenderRequest {
    TonePattern pattern; // slots and passes as Start reads them
    const PagerFamily* family = &StartupFamily;
    QString output;      // a file, "-" for standard output, or empty
    bool play = false;
};

struct CommandLine {
    enum class Action { Run, ShowText, Refuse };
    Action action = Action::Refuse;
    RenderRequest request;
    // ShowText: the help or the version, for standard output. Refuse: the
    // lines for standard error, complete with any prefix.
    QStringList lines;
};

inline constexpr std::int32_t MaxPasses = 86400;

// Reads the program's arguments (the program's name first).
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace tonkel
