#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace tonkel::test {

// How a program run as a child process ended and what it wrote.
struct ChildRun {
    bool finished = false;    // it ended within the time allowed
    bool crashed = false;     // a signal ended it
    int exitCode = -1;
    QByteArray output;        // standard output
    QByteArray errorOutput;   // standard error
    QStringList errorLines() const;
};

struct ChildOptions {
    // Runs in the child after fork, before exec (rlimits, descriptors).
    std::function<void()> modifier;
    // Standard output to this file instead of a pipe, where not empty.
    QString outputFile;
    int timeoutMs = 110000;
};

// Runs `program` with `arguments` and this process's environment to its end.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const ChildOptions& options = {});

// The files in `folder`, hidden ones too, sorted.
QStringList filesIn(const QString& folder);

} // namespace tonkel::test
