// What the program's sound-card stream costs in CPU, beside what aplay
// costs for a stream of the same format and periods on the same server:
// rounds of the program streaming silence, playing a pattern, paused, and
// aplay streaming silence, one after the other, so that a change of load on
// the machine touches all four alike; then the program silent and playing
// while aplay streams at the same time, measured over the same seconds, for
// a machine whose speed changes faster than that. CPU time is each thread's
// time on a processor as the kernel counts it (/proc/<pid>/task/*/schedstat,
// in ns), summed over the process's threads, beside how often each thread
// was put on a processor. Run it through bench/run-cpu, which gives it a
// sound server of its own.
//
//   stream_cpu_bench [rounds = 5] [seconds per phase = 5]

#include "app/main_window.h"
#include "app/info_dialog.h"
#include "bench_window.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/application.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/port_io.h"
#include "platform/qt/qt_clock.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tonkel {
namespace {

using bench::NoPorts;
using bench::PrintedDialogs;
using bench::runFor;
using bench::SilentBeeper;

// Each thread's time on a processor so far, in ns, with its name.
struct ThreadTime {
    std::string name;
    long long ns = 0;
    long long runs = 0; // times it was put on a processor: its wake-ups, near enough
};
using ProcessTime = std::map<int, ThreadTime>;

ProcessTime processTime(pid_t pid)
{
    ProcessTime times;
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(task + '/' + tid + QStringLiteral("/schedstat"));
        QFile comm(task + '/' + tid + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        ThreadTime& t = times[tid.toInt()];
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        t.ns = fields.value(0).toLongLong();
        t.runs = fields.value(2).toLongLong();
        if (comm.open(QIODevice::ReadOnly))
            t.name = comm.readAll().trimmed().toStdString();
    }
    return times;
}

// CPU per second of wall time between two readings, in ms, in all and by
// thread name (threads of one name summed; a thread gone by the second
// reading is left out).
struct Cost {
    double total = 0;
    std::map<std::string, double> byName;
    std::map<std::string, double> runsByName; // per second
};

Cost costBetween(const ProcessTime& before, const ProcessTime& after, double seconds)
{
    Cost cost;
    for (const auto& [tid, t] : after) {
        const auto it = before.find(tid);
        const long long ns = t.ns - (it == before.end() ? 0 : it->second.ns);
        const long long runs = t.runs - (it == before.end() ? 0 : it->second.runs);
        const double ms = static_cast<double>(ns) / 1e6 / seconds;
        cost.total += ms;
        cost.byName[t.name] += ms;
        cost.runsByName[t.name] += static_cast<double>(runs) / seconds;
    }
    return cost;
}

double inSeconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// aplay streaming silence at the stream's format and periods, from its
// start to its end.
class Aplay {
public:
    Aplay()
    {
        std::vector<std::string> args{"aplay", "-q", "-D", "default", "-t", "raw", "-f", "S16_LE", "-r", "11025",
                                      "-c", "1", "--period-size=256", "--buffer-size=1024", "/dev/zero"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "aplay", nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "aplay did not start\n");
            std::exit(1);
        }
        // Measured only once it runs steadily.
        runFor(std::chrono::seconds(1));
    }
    ~Aplay()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    Aplay(const Aplay&) = delete;
    Aplay& operator=(const Aplay&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

// The processes' CPU over the same `ms` of this process's event loop: whatever
// slows the machine meanwhile slows them all.
std::vector<Cost> measure(std::chrono::milliseconds ms, const std::vector<pid_t>& pids)
{
    std::vector<ProcessTime> before;
    const auto start = std::chrono::steady_clock::now();
    for (pid_t pid : pids)
        before.push_back(processTime(pid));
    runFor(ms);
    const double elapsed = inSeconds(std::chrono::steady_clock::now() - start);
    std::vector<Cost> costs;
    for (std::size_t k = 0; k < pids.size(); ++k) {
        const ProcessTime after = processTime(pids[k]);
        if (after.empty()) {
            std::fprintf(stderr, "process %d ended early\n", static_cast<int>(pids[k]));
            std::exit(1);
        }
        costs.push_back(costBetween(before[k], after, elapsed));
    }
    return costs;
}

Cost measureSelf(std::chrono::milliseconds ms) { return measure(ms, {getpid()}).front(); }

Cost measureAplay(std::chrono::milliseconds ms)
{
    const Aplay aplay;
    return measure(ms, {aplay.pid()}).front();
}

// This process and aplay streaming at the same time.
std::pair<Cost, Cost> measureBesideAplay(std::chrono::milliseconds ms)
{
    const Aplay aplay;
    const std::vector<Cost> costs = measure(ms, {getpid(), aplay.pid()});
    return {costs[0], costs[1]};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace
} // namespace tonkel

int main(int argc, char* argv[])
{
    using namespace tonkel;
    using namespace std::chrono;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int phaseSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const milliseconds phase = seconds(phaseSeconds);

    PrintedDialogs dialogs;
    Application application(dialogs);
    QtClock clock;
    SilentBeeper beeper;
    NoPorts ports;
    InfoDialog infoDialog;
    auto device = std::make_unique<AlsaWaveOutput>();
    AlsaWaveOutput& audio = *device;
    MainWindow form({application, clock, std::move(device), beeper, ports, SpeakerAccess::BeepService}, infoDialog);

    runFor(milliseconds(500));
    if (!audio.isActive()) {
        std::fprintf(stderr, "the stream did not start: %s\n", audio.lastErrorText().c_str());
        return 1;
    }
    // Silence, as from launch: the stream unpaused at frequency 0.
    const auto streamSilence = [&] {
        form.controller().pattern().soundingFrequency = 0;
        audio.setPaused(false);
        runFor(milliseconds(300));
    };
    // A run of the pattern without rests, a little longer than `at least`.
    const auto startRun = [&](seconds atLeast) {
        bench::control<QLineEdit>(form, MainControl::PatternEntry)->setText(QStringLiteral("ABCABCAB"));
        bench::control<QLineEdit>(form, MainControl::PassesEntry)->setText(QString::number(atLeast.count() + 1));
        bench::control<QPushButton>(form, MainControl::StartButton)->click();
        runFor(milliseconds(300));
    };
    // The run's end pauses the stream.
    const auto awaitRunEnd = [&] {
        while (form.controller().soundCardPlayer().slotTimer().isEnabled())
            runFor(milliseconds(50));
        runFor(milliseconds(300));
    };

    // One after the other: the stream silent, playing and paused, then
    // aplay alone; then the stream silent and playing again, each while
    // aplay streams beside it, both measured over the same seconds.
    const char* names[] = {"silence", "playing", "paused", "aplay", "silence beside aplay", "aplay beside silence",
                           "playing beside aplay", "aplay beside playing"};
    std::map<std::string, std::vector<Cost>> costs;
    for (int round = 1; round <= rounds; ++round) {
        streamSilence();
        costs["silence"].push_back(measureSelf(phase));
        startRun(seconds(phaseSeconds));
        costs["playing"].push_back(measureSelf(phase));
        awaitRunEnd();
        costs["paused"].push_back(measureSelf(phase));
        costs["aplay"].push_back(measureAplay(phase));

        streamSilence();
        auto [silence, aplayBesideSilence] = measureBesideAplay(phase);
        costs["silence beside aplay"].push_back(silence);
        costs["aplay beside silence"].push_back(aplayBesideSilence);
        startRun(seconds(phaseSeconds + 1)); // aplay's second of running in comes first
        auto [playing, aplayBesidePlaying] = measureBesideAplay(phase);
        costs["playing beside aplay"].push_back(playing);
        costs["aplay beside playing"].push_back(aplayBesidePlaying);
        awaitRunEnd();

        std::printf("round %d:", round);
        for (const char* name : names)
            std::printf(" %s %.3f;", name, costs[name].back().total);
        std::printf(" ms CPU per s\n");
        std::fflush(stdout);
    }

    std::printf("\nmedians over %d rounds of %d s (ms of CPU per second):\n", rounds, phaseSeconds);
    for (const char* name : names) {
        std::map<std::string, std::vector<double>> byName, runsByName;
        std::vector<double> totals;
        for (const Cost& c : costs[name]) {
            totals.push_back(c.total);
            for (const auto& [thread, ms] : c.byName)
                byName[thread].push_back(ms);
            for (const auto& [thread, runs] : c.runsByName)
                runsByName[thread].push_back(runs);
        }
        std::printf("  %-21s %8.3f   threads:", name, median(totals));
        for (auto& [thread, values] : byName)
            std::printf(" %s %.3f (%.0f runs/s)", thread.c_str(), median(values), median(runsByName[thread]));
        std::printf("\n");
    }
    const auto medianRatio = [&](const char* ours, const char* theirs) {
        std::vector<double> ratios;
        for (int k = 0; k < rounds; ++k)
            ratios.push_back(costs[ours][static_cast<std::size_t>(k)].total /
                             costs[theirs][static_cast<std::size_t>(k)].total);
        return median(ratios);
    };
    std::printf("against aplay in the same round (median): silence %.2fx, playing %.2fx\n",
                medianRatio("silence", "aplay"), medianRatio("playing", "aplay"));
    std::printf("against aplay over the same seconds (median): silence %.2fx, playing %.2fx\n",
                medianRatio("silence beside aplay", "aplay beside silence"),
                medianRatio("playing beside aplay", "aplay beside playing"));
    return 0;
}
