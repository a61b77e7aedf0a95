// The sound-card Beep stand-in on the real clock, recorded from a sound
// server of the bench's own: how the tones of a playback join (silence
// between them, counted in samples of the recording), how long each tone
// and each pass lasts, how long the Beep loop takes, and how long after the
// last Beep has returned the stream has played out and closed, and the
// holes in the sound (stretches of exact zeros inside it), on each server
// given. Run it through bench/run-beep.
//
//   beep_sound_card_bench [playbacks = 10] [passes = 2] [server ...]
//
// A server is "pulseaudio" or "pipewire:QUANTUM" (the graph at 48 kHz with
// that fixed quantum); without any, all of pulseaudio, pipewire:256 and
// pipewire:1024.
//
// Two recorders hear each playback. A hole both heard at the same place
// the sink played; one only one heard, that recorder lost on its way. On
// PipeWire a playback also says in how many cycles the server found the
// stream too slow and went on without its quantum, and the summary how
// many streams ran dry inside the tones. With TONKEL_BENCH_APLAY=N, after
// each of the first N playbacks aplay plays a continuous 2 s tone
// (256-frame periods, a 2048-frame buffer), recorded the same way: what
// the server does with a plain stream, in the same minutes as the
// stand-in's. With TONKEL_BENCH_TAP=1
// the stand-in plays through a tap in front of the server that keeps what
// it wrote, and each playback with a hole says whether the stand-in wrote
// every tone exactly and never ran dry, which makes the hole the server's.

#include "platform/linux/beep_sound_card.h"
#include "support/aplay_tone.h"
#include "support/heard_playback.h"
#include "support/pipewire_server.h"
#include "support/player_tap.h"
#include "support/pulse_server.h"
#include "support/tone_track.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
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

// A playback sounds as long as its tones to within a millisecond, or a
// listener counts it as wrong.
constexpr std::size_t ToleranceFrames = Rate / 1000;
// How far apart two recorders may place the same hole, measured from the
// first sound each heard.
constexpr std::size_t SamePlace = 48;

using Hole = test::HeardPlayback::Hole;

std::vector<Hole> holesIn(const std::vector<std::int16_t>& recording)
{
    return test::hearPlayback(recording).holes;
}

// Holes of the first recording that the second heard at the same place.
std::vector<Hole> heardByBoth(const std::vector<Hole>& a, const std::vector<Hole>& b)
{
    std::vector<Hole> both;
    for (const Hole& h : a) {
        const bool same = std::any_of(b.begin(), b.end(), [&](const Hole& g) {
            return (h.at > g.at ? h.at - g.at : g.at - h.at) <= SamePlace;
        });
        if (same)
            both.push_back(h);
    }
    return both;
}

// What the holes of one playback came to, for the summary.
struct HoleCount {
    int playbacks = 0;
    int withSinkHoles = 0;   // playbacks with a hole both recorders heard
    std::size_t sinkHoles = 0;
    std::size_t recorderOnly = 0; // holes only one recorder heard
    std::size_t longest = 0;
    // Playbacks the sink played wrong as a listener hears them: longer or
    // shorter than their tones by more than a millisecond, or with a hole.
    int heardWrong = 0;

    // Adds a playback that should sound `expectedFrames` long; returns the
    // sink's holes for the log, and says in the log when it was heard wrong.
    std::vector<Hole> add(const std::vector<std::vector<std::int16_t>>& recordings,
                          std::size_t expectedFrames, const std::string& who)
    {
        ++playbacks;
        if (test::sinkHeardWrong(recordings, expectedFrames, ToleranceFrames)) {
            ++heardWrong;
            std::printf("     %s heard wrong: %s (recorder 2: %s), not %.2f ms\n", who.c_str(),
                        test::hearPlayback(recordings.front()).describe(Rate).c_str(),
                        test::hearPlayback(recordings.back()).describe(Rate).c_str(),
                        1000.0 * static_cast<double>(expectedFrames) / Rate);
        }
        const std::vector<Hole> a = holesIn(recordings.at(0));
        const std::vector<Hole> b = recordings.size() > 1 ? holesIn(recordings[1]) : a;
        const std::vector<Hole> both = heardByBoth(a, b);
        withSinkHoles += both.empty() ? 0 : 1;
        sinkHoles += both.size();
        recorderOnly += a.size() + b.size() - 2 * both.size();
        for (const Hole& h : both)
            longest = std::max(longest, h.length);
        return both;
    }
    void print(const char* what, int quantum) const
    {
        std::printf("%s: %d of %d playbacks heard wrong (length off by more than 1 ms, or a hole)\n", what,
                    heardWrong, playbacks);
        std::printf("%s: %d of %d playbacks with a hole in the sink (%zu holes, the longest %zu frames",
                    what, withSinkHoles, playbacks, sinkHoles, longest);
        if (quantum > 0)
            std::printf(" = %.2f quanta", static_cast<double>(longest) / quantum);
        std::printf("); %zu holes heard by one recorder only\n", recorderOnly);
    }
};

void printHoles(const std::vector<Hole>& holes)
{
    for (const Hole& h : holes)
        std::printf("     hole in the sink at %.1f ms: %zu frames (%.1f ms)\n", 1000.0 * h.at / Rate,
                    h.length, 1000.0 * h.length / Rate);
}

// The server's count of cycles it dropped a playback stream from, so far;
// a hole in such a cycle is the graph's doing.
void printTooSlow(const char* who, int before, const test::SoundServer& server)
{
    if (const int now = server.streamCyclesDropped(); now > before)
        std::printf("%s the server found the stream too slow in %d cycles\n", who, now - before);
}

// A continuous tone through aplay, as a plain ALSA program plays it: one
// playback, number `r`, added to `count`.
void aplayOnce(test::SoundServer& server, int r, const test::AplayTone& tone, HoleCount& count)
{
    const int slowBefore = server.streamCyclesDropped();
    const auto recordings = tone.playAndRecord(server);
    if (!recordings) {
        std::fprintf(stderr, "aplay or its recorders failed\n");
        return;
    }
    const std::vector<Hole> holes = count.add(*recordings, tone.frames(), "aplay " + std::to_string(r));
    if (!holes.empty()) {
        std::printf("     aplay %d:\n", r);
        printHoles(holes);
    }
    printTooSlow(("     aplay " + std::to_string(r) + ":").c_str(), slowBefore, server);
}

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
    int ranDry = 0; // playbacks whose stream ran dry inside the tones
    HoleCount holeCount;
    // With a tap, each playback with a hole says whether the stand-in wrote
    // every tone exactly and never ran dry: then the hole is the server's.
    const bool tapped = qEnvironmentVariableIntValue("TONKEL_BENCH_TAP") != 0;
    test::PlayerTap tap;
    int holesWrittenWhole = 0; // of the playbacks with a hole or heard wrong
    BeepSoundCard beep(tapped ? tap.pcmName() : "default");
    const int aplays = qEnvironmentVariableIntValue("TONKEL_BENCH_APLAY");
    const test::AplayTone aplayTone(Rate, BeepSoundCard::Amplitude);
    HoleCount aplayHoles;
    for (int r = 1; r <= playbacks; ++r) {
        if (!server.startRecording(2)) {
            std::fprintf(stderr, "recording did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int slowBefore = server.streamCyclesDropped();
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
        const std::vector<std::vector<std::int16_t>> recordings = server.stopRecordingsS16();
        const std::vector<std::int16_t>& recording = recordings.front();
        std::size_t expectedFrames = 0;
        for (const ToneStep& step : steps)
            expectedFrames += std::size_t{step.durationMs} * Rate / 1000;
        const int wrongBefore = holeCount.heardWrong;
        const std::vector<Hole> holes =
            holeCount.add(recordings, expectedFrames, "playback " + std::to_string(r));
        const bool heardWrong = holeCount.heardWrong > wrongBefore;
        if (slowest > 1000 || !closed)
            ++hangs;
        ranDry += beep.underruns() > 0 ? 1 : 0;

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
                    ms(closedAt - returned), slowest);
        printHoles(holes);
        if (tapped && (heardWrong || !holes.empty())) {
            const bool whole = beep.underruns() == 0 &&
                               test::holdsExactly(tap.written(), steps,
                                                  {Rate, BeepSoundCard::Amplitude, BeepSoundCard::FadeFrames});
            holesWrittenWhole += whole ? 1 : 0;
            std::printf("     the stand-in %s\n", whole ? "wrote every tone exactly and never ran dry"
                                                       : "did not write the tones exactly, or ran dry");
        }
        printTooSlow("    ", slowBefore, server);
        // aplay plays between the stand-in's playbacks, so that both meet
        // the same moods of the machine.
        if (r <= aplays)
            aplayOnce(server, r, aplayTone, aplayHoles);
    }
    std::printf("hangs (a call over its tone by 1 s, or no close): %d of %d playbacks\n", hangs,
                playbacks);
    std::printf("streams that ran dry inside the tones: %d of %d playbacks\n", ranDry, playbacks);
    holeCount.print("stand-in", server.quantumFrames());
    if (tapped)
        std::printf("of the stand-in's playbacks with a hole or heard wrong, %d had every tone written exactly and never "
                    "ran dry\n",
                    holesWrittenWhole);
    if (aplays > 0)
        aplayHoles.print("aplay, 2 s tone, between them", server.quantumFrames());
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
