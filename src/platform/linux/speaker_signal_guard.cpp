/*
 * Silences a sounding speaker when a signal is about to end the process. Normal code and the
 * handler share one atomic descriptor, where -1 means that nothing sounds. install() sets the
 * handler, toneStarting() and toneEnded() set and clear the descriptor, and writeTone() serves
 * both sides.
 */
#include "platform/linux/speaker_signal_guard.h"

#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tonkel::speaker_signal_guard {
namespace {

std::atomic<int> soundingFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may not take a lock");

constexpr int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void silenceAndEnd(int signal)
{
    // write() and raise() may change errno, which the interrupted code might be about to read.
    const int savedErrno = errno;
    const int fd = soundingFd.load();
    if (fd >= 0)
        writeTone(fd, 0);
    // SA_RESETHAND has restored the default action; the signal raised here
    // stays blocked until the handler returns and then ends the process as
    // it would have without us.
    raise(signal);
    errno = savedErrno;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : guardedSignals) {
        // A null new action only queries the current one.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction guard {};
        guard.sa_handler = silenceAndEnd;
        sigemptyset(&guard.sa_mask);
        // Blocks all three signals while the handler runs, so that a second one cannot interrupt
        // it before "off" is written.
        for (const int other : guardedSignals)
            sigaddset(&guard.sa_mask, other);
        guard.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(signal, &guard, nullptr);
    }
}

void toneStarting(int fd) { soundingFd.store(fd); }

void toneEnded() { soundingFd.store(-1); }

bool writeTone(int fd, std::int32_t frequencyHz)
{
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = frequencyHz;
    ssize_t written;
    // A write interrupted before any data went out is repeated; a short write counts as failure.
    do {
        written = write(fd, &event, sizeof event);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof event);
}

} // namespace tonkel::speaker_signal_guard
