// The program's sound-card path on the real clock and the real ALSA stream:
// how closely the slot timer keeps to its 125 ms grid, how evenly the stream asks
// for buffers (the interval between fills, and how many buffers each slot
// and each pass of the pattern fills), whether the stream runs dry, and what
// the stream costs in CPU while it plays silence and while it plays a
// pattern. Run it through bench/run-soundcard, which gives it a
// PulseAudio null sink to play into.
//
//   soundcard_stream_bench [playing seconds = 30] [idle seconds = 10]

#include "app/main_window.h"
#include "app/info_dialog.h"
#include "bench_window.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/beeper.h"
#include "platform/port_io.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_clock.h"
#include "soundcard/sine_synth.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tonkel {
namespace {

using bench::NoPorts;
using bench::PrintedDialogs;
using bench::runFor;
using bench::SilentBeeper;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(rank, values.size() - 1)];
}

// What one fill of 256 samples costs, apart from the stream.
double microsecondsPerFill()
{
    std::vector<std::int16_t> buffer(256);
    constexpr int Fills = 20000;
    const auto begin = std::chrono::steady_clock::now();
    for (int k = 0; k < Fills; ++k)
        writeSine(buffer.data(), 256, k * 256, 11025, 1000 + (k % 7) * 10);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
    return spent.count() / Fills;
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
    const int playingSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    PrintedDialogs dialogs;
    Application application(dialogs);
    QtClock clock;
    SilentBeeper beeper;
    NoPorts ports;
    InfoDialog infoDialog;
    auto device = std::make_unique<AlsaWaveOutput>();
    AlsaWaveOutput& audio = *device;
    MainWindow form({application, clock, std::move(device), beeper, ports, SpeakerAccess::BeepService}, infoDialog);

    // Each fill with the frequency it played; a slot is a run of fills of
    // one frequency, as the pattern has no two equal neighbours.
    struct Fill {
        Microseconds at;
        std::int32_t freq;
    };
    std::vector<Fill> fills;
    bool recordFills = false;
    auto fillHandler = audio.onFillBuffer;
    audio.onFillBuffer = [&](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
        if (recordFills)
            fills.push_back({clock.now(), form.controller().pattern().soundingFrequency});
        return fillHandler(call, samples, count);
    };

    std::vector<Microseconds> ticks;
    form.controller().soundCardPlayer().slotTimer().setOnTimer([&] {
        ticks.push_back(clock.now());
        application.dispatch([&] { form.controller().soundCardPlayer().beginNextSlot(); });
    });

    // Launch: the stream-start timer opens the stream; then it plays silence.
    runFor(milliseconds(200));
    if (!audio.isActive()) {
        std::fprintf(stderr, "the stream did not start: %s\n", audio.lastErrorText().c_str());
        return 1;
    }
    const std::int64_t underrunsAtStart = audio.underruns();
    double cpu = cpuSeconds();
    Microseconds wall = clock.now();
    runFor(seconds(idleSeconds));
    const double idleCpuPerSecond = (cpuSeconds() - cpu) / duration<double>(clock.now() - wall).count();
    const std::int64_t idleUnderruns = audio.underruns() - underrunsAtStart;

    // A run of the three-tone pattern without rests, for the whole time.
    bench::control<QLineEdit>(form, MainControl::PatternEntry)->setText(QStringLiteral("ABCABCAB"));
    bench::control<QLineEdit>(form, MainControl::PassesEntry)->setText(QString::number(playingSeconds));
    cpu = cpuSeconds();
    const Microseconds started = clock.now();
    recordFills = true;
    bench::control<QPushButton>(form, MainControl::StartButton)->click();
    const std::int32_t filledAtStart = audio.filledCount();
    while (form.controller().soundCardPlayer().slotTimer().isEnabled())
        runFor(milliseconds(100));
    recordFills = false;
    const Microseconds ended = clock.now();
    const double playingCpuPerSecond = (cpuSeconds() - cpu) / duration<double>(ended - started).count();
    const std::int64_t playingUnderruns = audio.underruns() - underrunsAtStart - idleUnderruns;
    const std::int32_t buffers = audio.filledCount() - filledAtStart;

    std::vector<double> deviations;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const auto ideal = started + milliseconds(125) * static_cast<int>(k + 1);
        deviations.push_back(duration<double, std::milli>(ticks[k] - ideal).count());
    }
    std::vector<double> magnitudes;
    for (double d : deviations)
        magnitudes.push_back(std::fabs(d));

    std::printf("device: period %lu frames, ring %lu frames, %s\n", audio.periodFrames(), audio.ringFrames(),
                audio.devicePauses() ? "pauses itself" : "pauses by drop and rewrite");
    std::printf("idle (silence): %d s, CPU %.2f ms per second, underruns %lld\n", idleSeconds,
                idleCpuPerSecond * 1000, static_cast<long long>(idleUnderruns));
    std::printf("playing: %d s, %zu ticks of the slot timer, %d buffers filled, CPU %.2f ms per second, underruns %lld\n",
                playingSeconds, ticks.size(), buffers, playingCpuPerSecond * 1000,
                static_cast<long long>(playingUnderruns));
    std::printf("the slot timer against the 125 ms grid: drift at the end %+.3f ms, median deviation %.3f ms, "
                "99th percentile %.3f ms, largest %.3f ms\n",
                deviations.empty() ? 0.0 : deviations.back(), percentile(magnitudes, 50), percentile(magnitudes, 99),
                magnitudes.empty() ? 0.0 : *std::max_element(magnitudes.begin(), magnitudes.end()));
    // Slots between the first and the last, whole: the silence before the
    // first slot and the last slot, cut by the end of the run, are left out.
    std::vector<int> slotBuffers;
    std::vector<double> intervals;
    for (std::size_t k = 0; k < fills.size(); ++k) {
        if (k > 0)
            intervals.push_back(duration<double, std::milli>(fills[k].at - fills[k - 1].at).count());
        if (k == 0 || fills[k].freq != fills[k - 1].freq)
            slotBuffers.push_back(0);
        ++slotBuffers.back();
    }
    if (slotBuffers.size() > 2) {
        slotBuffers.erase(slotBuffers.begin());
        slotBuffers.pop_back();
    } else {
        slotBuffers.clear();
    }
    std::vector<int> passBuffers;
    for (std::size_t k = 0; k + 8 <= slotBuffers.size(); k += 8) {
        int sum = 0;
        for (std::size_t j = k; j < k + 8; ++j)
            sum += slotBuffers[j];
        passBuffers.push_back(sum);
    }
    const auto histogram = [](const std::vector<int>& values) {
        std::string text;
        if (values.empty())
            return text;
        for (int v = *std::min_element(values.begin(), values.end());
             v <= *std::max_element(values.begin(), values.end()); ++v)
            text += " " + std::to_string(v) + ":" + std::to_string(std::count(values.begin(), values.end(), v));
        return text;
    };
    const double bufferMs = 256.0 * 1000.0 / 11025.0;
    std::vector<double> jitter;
    for (double interval : intervals)
        jitter.push_back(std::fabs(interval - bufferMs));
    std::printf("buffers per slot (buffers:slots):%s\n", histogram(slotBuffers).c_str());
    std::printf("buffers per pass (buffers:passes):%s\n", histogram(passBuffers).c_str());
    std::printf("fill interval against %.2f ms: median deviation %.3f ms, 99th percentile %.3f ms, "
                "largest %.3f ms\n",
                bufferMs, percentile(jitter, 50), percentile(jitter, 99),
                jitter.empty() ? 0.0 : *std::max_element(jitter.begin(), jitter.end()));
    std::printf("fill handler's sine: %.2f us per buffer of 256 samples\n", microsecondsPerFill());
    return 0;
}
