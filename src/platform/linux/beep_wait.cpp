#include "platform/linux/beep_output.h"

#include <cerrno>
#include <ctime>

namespace tonkel {

void waitMilliseconds(std::uint32_t durationMs)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(durationMs / 1000);
    deadline.tv_nsec += static_cast<long>(durationMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    // An absolute deadline: a signal that interrupts the sleep does not
    // stretch the tone.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace tonkel
