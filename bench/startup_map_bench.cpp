// How long a program takes from its start to the first showing of its
// window: from just before the exec to the X server's MapNotify of a window
// of that process (_NET_WM_PID), which the bench waits for on the root
// window, in turns with a second program, so that a change of load on the
// machine touches both alike. Run it on an X display without a window
// manager (Xvfb, as bench/run-startup does).
//
//   startup_map_bench RUNS PROGRAM_A PROGRAM_B

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

long windowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Milliseconds from the start of `program` to the mapping of its first
// window; negative if none came within 20 s.
double timeToMap(Display* display, const char* program)
{
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        std::exit(1);
    }
    double ms = -1;
    const auto deadline = start + std::chrono::seconds(20);
    while (ms < 0 && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.override_redirect)
            continue;
        const auto at = std::chrono::steady_clock::now();
        if (windowPid(display, event.xmap.window) == pid)
            ms = std::chrono::duration<double, std::milli>(at - start).count();
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_map_bench RUNS PROGRAM... YARDSTICK\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::vector<const char*> programs(argv + 2, argv + argc);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    std::vector<std::vector<double>> times(programs.size());
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %2d:", run);
        for (std::size_t p = 0; p < programs.size(); ++p) {
            times[p].push_back(timeToMap(display, programs[p]));
            std::printf(" %8.1f ms", times[p].back());
            if (times[p].back() < 0) {
                std::fprintf(stderr, "\n%s: a window never appeared\n", programs[p]);
                return 1;
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const std::vector<double>& yardstick = times.back();
    std::printf("median over %d runs:\n", runs);
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> ratios;
        for (int k = 0; k < runs; ++k)
            ratios.push_back(times[p][static_cast<std::size_t>(k)] / yardstick[static_cast<std::size_t>(k)]);
        std::printf("  %s %.1f ms; against the last in the same run (median) %.2fx\n", programs[p], median(times[p]),
                    median(ratios));
    }
    XCloseDisplay(display);
    return 0;
}
