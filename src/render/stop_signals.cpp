/*
 * Blocks SIGINT and SIGTERM for the calling thread and collects them through a signalfd, which an
 * event loop can watch by its descriptor or a loop can poll with requested().
 */
#include "render/stop_signals.h"

#include <csignal>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tonkel {

StopSignals::StopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    fd_ = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals()
{
    if (fd_ >= 0)
        close(fd_);
}

bool StopSignals::requested()
{
    if (requested_ || fd_ < 0)
        return requested_;
    signalfd_siginfo info{};
    // The read consumes the pending signal, so the answer is kept in requested_; with nothing
    // pending the non-blocking read returns -1 and the flag stays false.
    requested_ = read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    return requested_;
}

} // namespace tonkel
