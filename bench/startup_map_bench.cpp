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
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_map_bench RUNS PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    std::vector<double> a, b;
    for (int run = 1; run <= runs; ++run) {
        a.push_back(timeToMap(display, argv[2]));
        b.push_back(timeToMap(display, argv[3]));
        std::printf("run %2d: %8.1f ms  %8.1f ms\n", run, a.back(), b.back());
        std::fflush(stdout);
        if (a.back() < 0 || b.back() < 0) {
            std::fprintf(stderr, "a window never appeared\n");
            return 1;
        }
    }
    std::vector<double> ratios;
    for (int k = 0; k < runs; ++k)
        ratios.push_back(a[static_cast<std::size_t>(k)] / b[static_cast<std::size_t>(k)]);
    std::printf("median over %d runs: %s %.1f ms, %s %.1f ms; ratio in the same run (median) %.2fx\n", runs,
                argv[2], median(a), argv[3], median(b), median(ratios));
    XCloseDisplay(display);
    return 0;
}
