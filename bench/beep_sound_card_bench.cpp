// The sound-card Beep stand-in on the real clock, recorded from a sound
// server of the bench's own: how the tones of a playback join (silence
// between them, counted in samples of the recording), how long each tone
// and each pass lasts, how long the Beep loop takes, and how long after the
// last Beep has returned the stream has played out and closed, on each
// server given. Run it through bench/run-beep.
//
//   beep_sound_card_bench [playbacks = 10] [passes = 2] [server ...]
//
// A server is "pulseaudio" or "pipewire:QUANTUM" (the graph at 48 kHz with
// that fixed quantum); without any, all of pulseaudio, pipewire:256 and
// pipewire:1024.

#include "platform/linux/beep_sound_card.h"
#include "support/pipewire_server.h"
#include "support/pulse_server.h"
#include "support/tone_track.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tonkel {
namespace {

using Clock = std::chrono::steady_clock;
using test::ToneStep;

constexpr int Rate = 48000;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::unique_ptr<test::SoundServer> makeServer(const std::string& name, std::string& description)
{
    const test::SoundServer::Sink sink{Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_bench")};
    if (name == "pulseaudio") {
        description = "PulseAudio, null sink at 48000 Hz";
        return std::make_unique<test::PulseServer>(sink);
    }
    if (name.rfind("pipewire:", 0) == 0) {
        const int quantum = std::atoi(name.c_str() + 9);
        description = "PipeWire, graph at 48000 Hz, quantum " + std::to_string(quantum);
        return std::make_unique<test::PipeWireServer>(sink, test::PipeWireServer::Graph{Rate, quantum});
    }
    return nullptr;
}

int run(const std::string& serverName, int playbacks, int passes)
{
    std::string description;
    const std::unique_ptr<test::SoundServer> server_ = makeServer(serverName, description);
    if (!server_) {
        std::fprintf(stderr, "unknown server %s\n", serverName.c_str());
        return 1;
    }
    test::SoundServer& server = *server_;
    if (!server.start()) {
        std::fprintf(stderr, "%s did not start: %s\n", description.c_str(), qPrintable(server.error()));
        return 1;
    }
    // "ABCABC__" with the default tones, as the Beep loop plays it.
    const std::vector<ToneStep> pass = {{800, 125},  {1010, 125}, {1200, 125}, {800, 125},
                                        {1010, 125}, {1200, 125}, {20000, 250}};
    std::vector<ToneStep> steps;
    for (int p = 0; p < passes; ++p)
        steps.insert(steps.end(), pass.begin(), pass.end());

    std::printf("\nserver: %s\n", description.c_str());
    std::printf("%-4s %6s %9s %11s %10s %10s %16s %10s %13s %8s\n", "run", "seams", "max seam",
                "tone error", "not sine", "disturbed", "pass (ms)", "loop (ms)", "closed after", "slowest");
    int hangs = 0;
    BeepSoundCard beep;
    for (int r = 1; r <= playbacks; ++r) {
        if (!server.startRecording()) {
            std::fprintf(stderr, "recording did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto begin = Clock::now();
        double slowest = 0; // a call's time beyond its tone's
        for (const ToneStep& step : steps) {
            const auto before = Clock::now();
            beep.sound(step.frequencyHz, step.durationMs);
            slowest = std::max(slowest, ms(Clock::now() - before) - step.durationMs);
        }
        const auto returned = Clock::now();
        QCoreApplication::processEvents();
        const bool closed = beep.waitUntilClosed(std::chrono::seconds(5));
        const auto closedAt = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<std::int16_t> recording = server.stopRecordingS16();
        if (slowest > 1000 || !closed)
            ++hangs;

        if (const char* dir = std::getenv("TONKEL_BENCH_RECORDINGS")) {
            // Keeps each recording (raw s16le mono 48 kHz) for a closer look.
            const std::string path = std::string(dir) + "/" + serverName + "-" + std::to_string(r) + ".raw";
            if (FILE* file = std::fopen(path.c_str(), "wb")) {
                std::fwrite(recording.data(), sizeof(std::int16_t), recording.size(), file);
                std::fclose(file);
            }
        }
        const test::ToneTrack track = test::trackTones(
            recording, steps, {Rate, BeepSoundCard::Amplitude, BeepSoundCard::FadeFrames});
        // Seams are the player's; silence inside a tone, lost samples and
        // jumps are the server's (see ToneTrack) and only counted.
        std::size_t seams = 0, maxSeam = 0, toneError = 0, mismatched = 0;
        for (std::size_t k = 0; k < track.tones.size(); ++k) {
            const test::TrackedTone& tone = track.tones[k];
            seams += tone.seamBefore > 0;
            maxSeam = std::max(maxSeam, tone.seamBefore);
            const bool judged = !tone.disturbed() && (k + 1 == track.tones.size() || !track.tones[k + 1].disturbed());
            if (judged) {
                toneError = std::max(toneError, tone.length > tone.expected ? tone.length - tone.expected
                                                                            : tone.expected - tone.length);
                mismatched += tone.mismatched;
            }
        }
        for (std::size_t k = 0; k < track.tones.size(); ++k) {
            const test::TrackedTone& tone = track.tones[k];
            if (!tone.found || tone.seamBefore > 0 || tone.brokenStart || tone.disturbed() ||
                tone.mismatched > 0)
                std::printf("     tone %zu (%u Hz): %s, seam before %zu%s, inside: %zu inserted, %zu "
                            "lost, %zu jumps, %zu samples not the expected ones\n",
                            k, steps[k].frequencyHz, tone.found ? "found" : "not found",
                            tone.seamBefore, tone.brokenStart ? ", broken start" : "",
                            tone.gapsInside, tone.lost, tone.jumps, tone.mismatched);
        }
        char passLengths[64] = "-";
        if (track.allFound() && passes > 1) {
            double shortest = 1e9, longest = 0;
            for (std::size_t k = pass.size(); k < track.tones.size(); k += pass.size()) {
                bool whole = true;
                for (std::size_t j = k - pass.size(); j <= k; ++j)
                    whole = whole && !track.tones[j].disturbed();
                if (!whole)
                    continue;
                const double len =
                    1000.0 * static_cast<double>(track.tones[k].begin - track.tones[k - pass.size()].begin) / Rate;
                shortest = std::min(shortest, len);
                longest = std::max(longest, len);
            }
            if (longest > 0)
                std::snprintf(passLengths, sizeof passLengths, "%.2f-%.2f", shortest, longest);
        }
        std::printf("%-4d %6zu %9zu %11zu %10zu %10zu %16s %10.1f %13.1f %8.1f\n", r, seams, maxSeam,
                    toneError, mismatched, track.disturbed(), passLengths, ms(returned - begin),
                    ms(closedAt - returned), slowest);    }
    std::printf("hangs (a call over its tone by 1 s, or no close): %d of %d playbacks\n", hangs,
                playbacks);
    return 0;
}

} // namespace
} // namespace tonkel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int playbacks = argc > 1 ? std::atoi(argv[1]) : 10;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 2;
    std::vector<std::string> servers(argv + std::min(argc, 3), argv + argc);
    if (servers.empty())
        servers = {"pulseaudio", "pipewire:256", "pipewire:1024"};
    int result = 0;
    for (const std::string& server : servers)
        result |= tonkel::run(server, playbacks, passes);
    return result;
}
