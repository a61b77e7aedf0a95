/*
 * Runs a program to its end, or to the time-out, and gathers its exit state and output into a
 * ChildRun. A child that never started gives the defaults: not finished, exit code -1.
 */
#include "support/child_run.h"

#include <QDir>

namespace tonkel::test {

QStringList ChildRun::errorLines() const
{
    QStringList lines = QString::fromUtf8(errorOutput).split(QLatin1Char('\n'));
    // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ChildRun runChild(const QString& program, const QStringList& arguments, const ChildOptions& options)
{
    QProcess process;
    if (options.modifier)
        process.setChildProcessModifier(options.modifier);
    if (!options.outputFile.isEmpty())
        process.setStandardOutputFile(options.outputFile, QIODevice::Truncate);
    process.start(program, arguments);
    ChildRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(options.timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A child killed at the time-out counts as crashed too; finished tells the two apart.
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    return run;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace tonkel::test
