#include "render/exit_status.h"
#include "render/render_options.h"
#include "render/sound_card_playback.h"
#include "render/stop_signals.h"
#include "render/wav_export.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace tonkel;
    // Before anything can start a thread: every thread keeps them blocked.
    StopSignals stop;
    // A reader that goes away is a write error with a message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
    case CommandLine::Action::ShowText:
        for (const QString& line : commandLine.lines)
            std::printf("%s\n", line.toLocal8Bit().constData());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? Done : DeviceFailed;
    case CommandLine::Action::Refuse:
        for (const QString& line : commandLine.lines)
            printLine(line);
        return Refused;
    case CommandLine::Action::Run:
        break;
    }

    const RenderRequest& request = commandLine.request;
    if (!request.output.isEmpty()) {
        const ExitStatus status = exportWav(request.output, request.pattern, stop);
        if (status != Done)
            return status;
    }
    if (request.play)
        return playOnSoundCard(request.pattern, stop);
    return Done;
}
