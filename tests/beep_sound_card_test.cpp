#include "platform/linux/beep_sound_card.h"
#include "platform/linux/linux_beeper.h"
#include "support/aplay_tone.h"
#include "support/heard_playback.h"
#include "support/pipewire_server.h"
#include "support/player_tap.h"
#include "support/pulse_server.h"
#include "support/retake.h"
#include "support/sink_tones.h"
#include "support/sound_server.h"
#include "support/stderr_capture.h"
#include "support/tone_track.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace tonkel {
namespace {

using test::ServerKind;
using test::SoundServer;
using test::StderrCapture;
using test::ToneStep;

constexpr int Rate = 48000;
constexpr std::size_t OneMs = Rate / 1000;

// The servers the stand-in plays into: PulseAudio, and PipeWire with its
// graph at the stream's rate, at a desktop's small quantum and a larger one.
struct ServerCase {
    const char* name;
    ServerKind kind;
    int quantum; // of PipeWire's graph
};

// Failures name the case, not its bytes.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

const ServerCase Servers[] = {{"PulseAudio", ServerKind::PulseAudio, 0},
                              {"PipeWire", ServerKind::PipeWire, 256},
                              {"PipeWireQuantum1024", ServerKind::PipeWire, 1024}};

std::unique_ptr<SoundServer> makeServer(const ServerCase& c)
{
    const SoundServer::Sink sink{Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")};
    if (c.kind == ServerKind::PipeWire)
        return std::make_unique<test::PipeWireServer>(sink, test::PipeWireServer::Graph{Rate, c.quantum});
    return std::make_unique<test::PulseServer>(sink);
}

test::ToneTrackSettings trackSettings()
{
    return {Rate, BeepSoundCard::Amplitude, BeepSoundCard::FadeFrames};
}

// Two recorders hear each playback. A stretch that only one of them lost
// was lost on its way to that recorder, and the other tells what the sink
// played. A tone both heard disturbed the sink played so: a server that
// misses a cycle under load does that now and then, and at most one such
// tone is forgiven in a playback; a player that leaves holes shows more.
// A take with more, where the recorders heard those tones disturbed each
// in its own way or the server says it played on without quanta of our
// stream, is the server's and is taken again (recordTakes).
constexpr int Recorders = 2;
constexpr std::size_t ForgivenPerPlayback = 1;

// Whether the sink played `steps` wrong as a listener hears it: longer or
// shorter than its tones by more than a millisecond, or with a hole.
bool sinkHeardWrong(const test::SinkTones& sink, const std::vector<ToneStep>& steps)
{
    std::size_t frames = 0;
    for (const ToneStep& step : steps)
        frames += std::size_t{step.durationMs} * OneMs;
    return test::sinkHeardWrong(sink.recordings, frames, OneMs);
}

// "recorder 1: 1994.65 ms, 1 hole ...; recorder 2: ..." for a failed check.
std::string describeHeard(const test::SinkTones& sink)
{
    return "heard as " + test::describeRecorders(sink.recordings, [](const std::vector<std::int16_t>& r) {
               return test::hearPlayback(r).describe(Rate);
           });
}

void noteLosses(const test::SinkTones& sink)
{
    if (sink.disturbedInSinkCount() + sink.lostByRecorders() == 0)
        return;
    std::printf("[   NOTE   ] %zu tones disturbed in both recordings, %zu in one only %s\n",
                sink.disturbedInSinkCount(), sink.lostByRecorders(), sink.describeSinkLosses().c_str());
}

// The tests of one suite share a server while the server case stays the
// same; only one runs at a time, as ALSA follows the one started last.
template <typename Param>
class ServerTest : public ::testing::TestWithParam<Param> {
protected:
    static void TearDownTestSuite() { release(); }
    static void release()
    {
        beep.reset();
        server.reset();
        current.clear();
        startError.clear();
    }
    void SetUp() override
    {
        const ServerCase& c = std::get<0>(this->GetParam());
        TONKEL_SKIP_UNLESS_SERVER_AVAILABLE(c.kind);
        if (current != c.name) {
            release();
            current = c.name;
            server = makeServer(c);
            if (!server->start())
                startError = server->error().toStdString();
        }
        ASSERT_TRUE(startError.empty()) << startError;
        if (!beep)
            beep = std::make_unique<BeepSoundCard>(tap.pcmName());
    }

    // Plays `steps` as the Beep loop does, then hands control back to the
    // event loop, which ends the playback, and records it all with two
    // recorders (see recordTakes).
    static test::SinkTones recordPlayback(const std::vector<ToneStep>& steps, std::size_t forgiven)
    {
        return recordTakes(steps, forgiven, [&] {
            for (const ToneStep& step : steps)
                EXPECT_TRUE(beep->sound(step.frequencyHz, step.durationMs));
        });
    }

    // Records what `play` plays of `steps`. Where both recorders heard more
    // tones disturbed than `forgiven`, but each in its own way, or while the
    // server said it played on without quanta of our stream, or while the
    // stand-in wrote every tone exactly (the tap) and never ran dry, the
    // take is the server's and is taken again (see test::takeAgain).
    template <typename Play>
    static test::SinkTones recordTakes(const std::vector<ToneStep>& steps, std::size_t forgiven, Play play)
    {
        test::SinkTones sink;
        test::recordTakes(*server, [&](test::TakeVerdict& verdict) {
            startRecorders();
            play();
            sink = stopRecorders(steps);
            const bool heardWrong = sinkHeardWrong(sink, steps);
            const bool spoiled = sink.disturbedInSinkCount() > forgiven || heardWrong;
            const bool wroteWhole =
                beep->underruns() == 0 && test::holdsExactly(tap.written(), steps, trackSettings());
            // A playback heard too short, too long or with a hole is
            // forgiven only where the tap shows that the stand-in wrote it
            // whole, in time: otherwise it is the stand-in's.
            verdict = {!spoiled || sink.recordersAgree(), spoiled, sink.describeSinkLosses(), wroteWhole,
                       heardWrong && !wroteWhole};
            // Beside what the server did to a plain ALSA program right then.
            if (heardWrong)
                std::printf("[   NOTE   ] the sink played it wrong, %s; %s\n", describeHeard(sink).c_str(),
                            aplayTone.heardOn(*server).c_str());
        }, [] {});
        return sink;
    }

    static void startRecorders()
    {
        // The recorders are running when startRecording() returns, but they
        // take a moment to connect, and hand on what they heard with some
        // latency.
        EXPECT_TRUE(server->startRecording(Recorders));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Hands control back to the event loop, which ends the playback, and
    // tracks `steps` through what each recorder heard.
    static test::SinkTones stopRecorders(const std::vector<ToneStep>& steps)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(beep->waitUntilClosed(std::chrono::seconds(5))) << "the stream did not play out";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        test::SinkTones sink = test::trackSinkTones(server->stopRecordingsS16(), steps, trackSettings());
        noteLosses(sink);
        return sink;
    }

    static inline std::unique_ptr<SoundServer> server;
    // What the stand-in writes, before the server has it.
    static inline test::PlayerTap tap;
    static inline const test::AplayTone aplayTone{Rate, BeepSoundCard::Amplitude};
    static inline std::unique_ptr<BeepSoundCard> beep;
    static inline std::string current; // the server case's name
    static inline std::string startError;
};

template <typename Info>
std::string serverAndCaseName(const Info& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Amplitude of the part of `x` at `frequencyHz` (Goertzel).
double amplitudeAt(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to,
                   double frequencyHz)
{
    const double w = 2.0 * std::numbers::pi * frequencyHz / Rate;
    double re = 0, im = 0;
    for (std::size_t n = from; n < to; ++n) {
        re += x[n] * std::cos(w * static_cast<double>(n - from));
        im -= x[n] * std::sin(w * static_cast<double>(n - from));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

double rmsOf(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double>(x[n]) * x[n];
    return std::sqrt(sum / static_cast<double>(to - from));
}

struct ToneCase {
    const char* name;
    std::uint32_t frequency;
    std::uint32_t duration;
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }


using BeepSoundCardTest = ServerTest<std::tuple<ServerCase, ToneCase>>;

TEST_P(BeepSoundCardTest, TheRecordingHoldsTheToneAtItsFrequencyForItsDuration)
{
    const ToneCase& c = std::get<1>(GetParam());
    const std::vector<ToneStep> steps = {{c.frequency, c.duration}};
    const test::SinkTones sink = recordPlayback(steps, 0);
    EXPECT_FALSE(sinkHeardWrong(sink, steps)) << describeHeard(sink);
    // A playback of one tone has nothing to forgive: it must have reached
    // at least one recorder whole.
    const std::vector<std::int16_t>& recording = sink.recordings[sink.witness(0)];
    const test::ToneTrack& track = sink.tracks[sink.witness(0)];
    ASSERT_TRUE(track.allFound()) << "nothing was heard";
    const test::TrackedTone& tone = track.tones.front();
    ASSERT_FALSE(tone.disturbed()) << "both recorders heard the tone disturbed";
    EXPECT_EQ(tone.mismatched, 0u);
    EXPECT_EQ(tone.length, tone.expected);
    EXPECT_EQ(recording[track.end - 1], 0) << "the tone does not end faded";
    EXPECT_EQ(track.loudAfterEnd, 0u) << "sound after the tone";

    // Leave out the fade: in between the tone is that one sine at its level.
    const std::size_t first = tone.begin;
    const std::size_t last = tone.begin + tone.expected - BeepSoundCard::FadeFrames;
    const double rms = rmsOf(recording, first, last);
    const double atTone = amplitudeAt(recording, first, last, c.frequency);
    EXPECT_NEAR(atTone, BeepSoundCard::Amplitude * 32767, 0.03 * 32767 * BeepSoundCard::Amplitude);
    // All of the signal is that one tone: a folded or resampled tone would
    // put its energy elsewhere.
    EXPECT_NEAR(atTone / std::numbers::sqrt2, rms, 0.03 * rms);
}

INSTANTIATE_TEST_SUITE_P(Tones, BeepSoundCardTest,
                         ::testing::Combine(::testing::ValuesIn(Servers),
                                            ::testing::Values(ToneCase{"Tone800", 800, 250},
                                                              ToneCase{"Tone5490", 5490, 125},
                                                              ToneCase{"RestTone20000", 20000, 250},
                                                              ToneCase{"Tone1000OneSecond", 1000, 1000})),
                         [](const auto& info) { return serverAndCaseName(info); });

// The tones one playback of the Beep loop makes: `passes` times the run
// table's entries.
struct PlaybackCase {
    const char* name;
    std::vector<ToneStep> pass;
    int passes;
};
void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << c.name; }


std::vector<ToneStep> repeated(const PlaybackCase& c)
{
    std::vector<ToneStep> steps;
    for (int p = 0; p < c.passes; ++p)
        steps.insert(steps.end(), c.pass.begin(), c.pass.end());
    return steps;
}

// What the recordings of a playback must show. Each tone is judged from a
// recording that heard it whole (see SinkTones); where the sink played a
// tone disturbed, that tone's own length and its joins are not the player's
// to answer for and are left out, but only one such tone is let pass.
// Everything else holds exactly.
void expectGapless(const test::SinkTones& sink, const std::vector<ToneStep>& steps,
                   std::size_t perPass)
{
    // As a listener hears it: as long as its tones, without a hole.
    EXPECT_FALSE(sinkHeardWrong(sink, steps)) << describeHeard(sink);

    for (const test::ToneTrack& track : sink.tracks)
        ASSERT_EQ(track.tones.size(), steps.size());
    EXPECT_LE(sink.disturbedInSinkCount(), ForgivenPerPlayback)
        << "tones that both recorders heard disturbed";

    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "tone " << k << " (" << steps[k].frequencyHz << " Hz)");
        const test::ToneTrack& track = sink.tracks[sink.witness(k)];
        auto disturbed = [&](std::size_t j) { return j < track.tones.size() && track.tones[j].disturbed(); };
        const test::TrackedTone& tone = track.tones[k];
        // Where the server's jumps lost the thread, the rest is not the
        // player's to answer for either.
        bool disturbedBefore = false;
        for (std::size_t j = 0; j < k; ++j)
            disturbedBefore = disturbedBefore || disturbed(j);
        if (!tone.found && disturbedBefore)
            continue;
        ASSERT_TRUE(tone.found) << "never heard";
        // How a tone takes over from the one before is the player's, unless
        // the server disturbed that one.
        if (k == 0 || !disturbed(k - 1)) {
            EXPECT_FALSE(tone.brokenStart) << "it does not go on from the one before";
            EXPECT_EQ(tone.seamBefore, 0u) << "silence before it";
        }
        if (disturbed(k))
            continue;
        // Every sample is the expected one: the sine goes on from the tone
        // before, and the last tone ends in the fade.
        EXPECT_EQ(tone.mismatched, 0u);
        if (k > 0 && disturbed(k - 1))
            continue;
        if (!disturbed(k + 1)) {
            EXPECT_NEAR(static_cast<double>(tone.length), static_cast<double>(tone.expected), OneMs);
        }
    }

    // A pass is the span from its first tone's start to the next pass's,
    // taken from a recording that heard all of it whole.
    for (std::size_t k = perPass; k < steps.size(); k += perPass) {
        SCOPED_TRACE(::testing::Message() << "pass " << k / perPass);
        for (const test::ToneTrack& track : sink.tracks) {
            bool whole = true;
            for (std::size_t j = k - perPass; j <= k; ++j)
                whole = whole && track.tones[j].found && !track.tones[j].disturbed();
            if (!whole)
                continue;
            const std::size_t passLength = track.tones[k].begin - track.tones[k - perPass].begin;
            EXPECT_NEAR(static_cast<double>(passLength), Rate, 2.0 * OneMs);
            break;
        }
    }

    // It ends fading to zero, not cut mid-wave, and nothing sounds after.
    const std::size_t last = steps.size() - 1;
    const test::ToneTrack& track = sink.tracks[sink.witness(last)];
    const std::vector<std::int16_t>& recording = sink.recordings[sink.witness(last)];
    ASSERT_GT(track.end, 0u);
    if (track.tones.back().found && !track.tones.back().disturbed()) {
        EXPECT_EQ(recording[track.end - 1], 0) << "the last tone does not end faded";
        EXPECT_EQ(track.loudAfterEnd, 0u) << "sound after the last tone";
    }
}

using BeepPlaybackTest = ServerTest<std::tuple<ServerCase, PlaybackCase>>;

TEST_P(BeepPlaybackTest, TonesJoinWithoutSeamAtTheirLengthsAndTheStreamEndsFadedAndSilent)
{
    const PlaybackCase& c = std::get<1>(GetParam());
    const std::vector<ToneStep> steps = repeated(c);
    expectGapless(recordPlayback(steps, ForgivenPerPlayback), steps, c.pass.size());
}

INSTANTIATE_TEST_SUITE_P(
    RunTables, BeepPlaybackTest,
    ::testing::Combine(
        ::testing::ValuesIn(Servers),
        ::testing::Values(
            // "ABCABC__" with the default tones, two passes.
            PlaybackCase{"ThreeTonesAndRest",
                         {{800, 125}, {1010, 125}, {1200, 125}, {800, 125}, {1010, 125}, {1200, 125},
                          {20000, 250}},
                         2},
            // "ABBBBBBA": the last run of a pass and the first of the next
            // are two calls of the same frequency; the sine must go on.
            PlaybackCase{"EqualToneAcrossPasses", {{800, 125}, {1010, 750}, {800, 125}}, 2},
            // "A_A_A_A_": a rest tone between every two tones.
            PlaybackCase{"AlternatingRests",
                         {{5490, 125}, {20000, 125}, {5490, 125}, {20000, 125}, {5490, 125},
                          {20000, 125}, {5490, 125}, {20000, 125}},
                         2},
            // One run of the whole pass, three passes.
            PlaybackCase{"OneToneAPass", {{150, 1000}}, 3})),
    [](const auto& info) { return serverAndCaseName(info); });

using BeepLateCallTest = ServerTest<std::tuple<ServerCase, int>>;

// The Beep loop is held up between two tones (the machine is busy) for
// longer than the stream has queued: the first tone ends in the fade
// instead of breaking off mid-wave, and the late one starts afresh from
// phase zero, faded at its own end.
TEST_P(BeepLateCallTest, ATonePlaysOutFadedWhenTheNextCallComesLate)
{
    const std::vector<ToneStep> first = {{800, 125}};
    const std::vector<ToneStep> second = {{1010, 125}};
    const auto lateBy = std::chrono::milliseconds(std::get<1>(GetParam()));
    startRecorders();
    EXPECT_TRUE(beep->sound(first[0].frequencyHz, first[0].durationMs));
    std::this_thread::sleep_for(lateBy);
    EXPECT_TRUE(beep->sound(second[0].frequencyHz, second[0].durationMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(beep->waitUntilClosed(std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Each tone is followed on its own through each recording: silence
    // between the two is expected here.
    std::vector<test::ToneTrack> firstTracks, secondTracks;
    for (const std::vector<std::int16_t>& recording : server->stopRecordingsS16()) {
        test::ToneTrack firstTrack = test::trackTones(recording, first, trackSettings());
        ASSERT_TRUE(firstTrack.allFound()) << "the first tone was never heard";
        const std::vector<std::int16_t> rest(recording.begin() + static_cast<std::ptrdiff_t>(firstTrack.end),
                                             recording.end());
        secondTracks.push_back(test::trackTones(rest, second, trackSettings()));
        firstTracks.push_back(std::move(firstTrack));
    }
    std::size_t disturbedInSink = 0;
    for (const auto* tracks : {&firstTracks, &secondTracks}) {
        SCOPED_TRACE(tracks == &firstTracks ? "the first tone" : "the late tone");
        const auto whole = std::find_if(tracks->begin(), tracks->end(), [](const test::ToneTrack& t) {
            return t.allFound() && !t.tones.front().disturbed();
        });
        if (whole == tracks->end()) {
            ++disturbedInSink;
            continue;
        }
        const test::TrackedTone& tone = whole->tones.front();
        EXPECT_EQ(tone.mismatched, 0u) << "not the sine from phase zero, faded at its end";
        EXPECT_EQ(tone.length, tone.expected);
        if (tracks == &secondTracks) {
            EXPECT_EQ(whole->loudAfterEnd, 0u);
        }
    }
    EXPECT_LE(disturbedInSink, ForgivenPerPlayback) << "tones that both recorders heard disturbed";
    EXPECT_EQ(beep->underruns(), 0) << "the stream ran dry between the fade and the late tone, as it "
                                       "should, but that is no underrun";
}

INSTANTIATE_TEST_SUITE_P(Servers, BeepLateCallTest,
                         ::testing::Combine(::testing::ValuesIn(Servers), ::testing::Values(150)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_LateBy" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

using BeepSlightlyLateCallTest = ServerTest<std::tuple<ServerCase, int>>;

// The Beep loop comes back late, by less than the lead the stream keeps
// queued (a busy machine holds the window's thread up that long now and
// then): the tones still join without a seam or a hole.
TEST_P(BeepSlightlyLateCallTest, TonesStillJoinWhenTheNextCallIsALittleLate)
{
    const std::vector<ToneStep> steps = {{800, 125}, {1010, 250}, {1200, 125}};
    const auto lateBy = std::chrono::milliseconds(std::get<1>(GetParam()));
    const test::SinkTones sink = recordTakes(steps, ForgivenPerPlayback, [&] {
        for (const ToneStep& step : steps) {
            EXPECT_TRUE(beep->sound(step.frequencyHz, step.durationMs));
            std::this_thread::sleep_for(lateBy);
        }
    });
    expectGapless(sink, steps, steps.size());
}

INSTANTIATE_TEST_SUITE_P(Servers, BeepSlightlyLateCallTest,
                         ::testing::Combine(::testing::ValuesIn(Servers), ::testing::Values(40)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_LateBy" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// Keeps every core busy for `span` at a real-time priority: above every
// normal thread and above the lowest real-time one, which the threads of
// our streams' ALSA plugins run at, and below the sound servers' own
// (PulseAudio's sink at 5, PipeWire's data threads, also the one its
// plugin runs in our process, at 88), so that the server plays on. False
// where the system grants no such priority.
bool holdEveryCore(std::chrono::milliseconds span)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<unsigned> granted{0}, answered{0};
    std::vector<std::thread> holders;
    for (unsigned core = 0; core < cores; ++core) {
        holders.emplace_back([&, core] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_param priority{};
            priority.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
            const bool mine = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0 &&
                              pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
            granted += mine ? 1 : 0;
            ++answered;
            // All cores are taken at once: one taken late would leave the
            // stream's thread a moment to run.
            while (answered < cores) {
            }
            const auto until = std::chrono::steady_clock::now() + span;
            while (mine && granted == cores && std::chrono::steady_clock::now() < until) {
            }
        });
    }
    for (std::thread& holder : holders)
        holder.join();
    return granted == cores;
}

using BeepHeldUpTest = ServerTest<std::tuple<ServerCase, int>>;

// The stream's own thread is held up, in the middle of a long tone, for
// twice what its buffer holds while the server goes on playing: the device
// runs dry, and the stand-in says so. The recording tests take a count of
// 0, with what the stand-in wrote, as proof that a hole was the server's.
// Nothing is recorded here: held up as well, the recorders would lose
// frames of their own.
TEST_P(BeepHeldUpTest, AStreamHeldUpUntilItRunsDryCountsAnUnderrun)
{
    const auto heldFor = std::chrono::milliseconds(std::get<1>(GetParam()));
    bool held = false;
    std::thread holder([&] {
        // Past the opening of the stream, even on a busy machine, and well
        // before the tone's end.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        held = holdEveryCore(heldFor);
    });
    EXPECT_TRUE(beep->sound(800, 2000));
    holder.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(beep->waitUntilClosed(std::chrono::seconds(5)));
    if (!held)
        GTEST_SKIP() << "no real-time priority to hold the cores with";
    EXPECT_GE(beep->underruns(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, BeepHeldUpTest,
                         ::testing::Combine(::testing::ValuesIn(Servers), ::testing::Values(400)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_HeldFor" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// A second output that records the tones handed on to it.
class RecordingOutput final : public BeepOutput {
public:
    explicit RecordingOutput(std::vector<ToneStep>& tones) : tones_(tones) {}
    bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) override
    {
        tones_.push_back({frequencyHz, durationMs});
        return true;
    }

private:
    std::vector<ToneStep>& tones_;
};

// Each stall test stops a server of its own.
class BeepSoundCardStall : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override
    {
        TONKEL_START_SERVER(server, makeServer(GetParam()), 0);
    }
    void stop() { ASSERT_EQ(kill(static_cast<pid_t>(server->processId()), SIGSTOP), 0); }
    void resume() { ASSERT_EQ(kill(static_cast<pid_t>(server->processId()), SIGCONT), 0); }

    // Beep as the program has it: the sound card with these bounds, then an
    // output that records the tones handed on to it in `handedOn`.
    LinuxBeeper& makeBeeper(std::chrono::milliseconds openBound, std::chrono::milliseconds stallBound)
    {
        std::vector<std::unique_ptr<BeepOutput>> outputs;
        auto card = std::make_unique<BeepSoundCard>("default", [](std::uint32_t) {},
                                                    BeepSoundCard::Bounds{openBound, stallBound});
        soundCard = card.get();
        outputs.push_back(std::move(card));
        outputs.push_back(std::make_unique<RecordingOutput>(handedOn));
        ownedBeeper = std::make_unique<LinuxBeeper>(std::move(outputs));
        return *ownedBeeper;
    }

    std::unique_ptr<SoundServer> server;
    std::vector<ToneStep> handedOn;
    BeepSoundCard* soundCard = nullptr; // owned by the beeper
    std::unique_ptr<LinuxBeeper> ownedBeeper;
};

TEST_P(BeepSoundCardStall, AServerThatStopsPlayingLosesTheToneToTheNextOutputAfterItsTime)
{
    LinuxBeeper& beeper = makeBeeper(std::chrono::milliseconds(1000), std::chrono::milliseconds(300));

    beeper.beep(800, 125);
    EXPECT_TRUE(handedOn.empty()) << "the sound card did not take the first tone";

    // The server stops taking samples, as a hung one would.
    stop();
    const auto before = std::chrono::steady_clock::now();
    beeper.beep(1010, 250);
    const auto stalledFor = std::chrono::steady_clock::now() - before;
    beeper.beep(1200, 125);
    beeper.beep(20000, 250);
    resume();

    // The stalled tone kept its time; the ones after went to the next output.
    EXPECT_GE(stalledFor, std::chrono::milliseconds(250));
    EXPECT_EQ(handedOn, (std::vector<ToneStep>{{1200, 125}, {20000, 250}}));

    // The next playback, once the server is back and the stalled stream
    // has let go, has the sound card again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(soundCard->waitUntilClosed(std::chrono::seconds(10)));
    handedOn.clear();
    beeper.beep(800, 125);
    EXPECT_TRUE(handedOn.empty());
}

TEST_P(BeepSoundCardStall, AServerStoppedBeforeThePlaybackLosesItsTonesToTheNextOutput)
{
    LinuxBeeper& beeper = makeBeeper(std::chrono::milliseconds(300), std::chrono::milliseconds(300));

    stop();
    beeper.beep(800, 125);
    beeper.beep(1010, 125);
    QCoreApplication::processEvents();
    // A new playback while the stuck stream has not come back: no second try.
    beeper.beep(1200, 125);
    resume();

    // The first tone goes on at once where the opening never came back
    // (PulseAudio), or keeps its time in a stream that never plays
    // (PipeWire opens without its server); every tone after it is handed on.
    const std::vector<ToneStep> after = {{1010, 125}, {1200, 125}};
    SCOPED_TRACE("handed on: " + ::testing::PrintToString(handedOn));
    ASSERT_GE(handedOn.size(), after.size());
    EXPECT_TRUE(std::equal(after.begin(), after.end(), handedOn.end() - 2));
    EXPECT_LE(handedOn.size(), 3u);
    if (handedOn.size() == 3) {
        EXPECT_EQ(handedOn.front(), (ToneStep{800, 125}));
    }
}

TEST_P(BeepSoundCardStall, AServerThatVanishesMidPlaybackHandsTheRestOn)
{
    LinuxBeeper& beeper = makeBeeper(std::chrono::milliseconds(1000), std::chrono::milliseconds(300));

    beeper.beep(800, 125);
    ASSERT_EQ(kill(static_cast<pid_t>(server->processId()), SIGKILL), 0);
    beeper.beep(1010, 250);
    beeper.beep(1200, 125);
    beeper.beep(20000, 250);

    // The tone playing when the server went may have been cut or handed
    // on; the ones after it are all handed on, none lost.
    const std::vector<ToneStep> after = {{1200, 125}, {20000, 250}};
    SCOPED_TRACE("handed on: " + ::testing::PrintToString(handedOn));
    ASSERT_GE(handedOn.size(), after.size());
    EXPECT_TRUE(std::equal(after.begin(), after.end(), handedOn.end() - 2));
    EXPECT_LE(handedOn.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Servers, BeepSoundCardStall,
                         ::testing::Values(Servers[0], Servers[1]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BeepSoundCardUnavailable, AStreamThatCannotBeOpenedGivesWayAtOnceAndQuietly)
{
    BeepSoundCard beep("tonkel_no_such_device", [](std::uint32_t) {
        ADD_FAILURE() << "a tone that never sounded must not take its time here";
    });

    StderrCapture capture;
    ASSERT_TRUE(capture.capturing());
    const bool first = beep.sound(800, 125);
    const bool second = beep.sound(800, 125);
    const QByteArray said = capture.finish();

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(said.toStdString(), "");
}

} // namespace
} // namespace tonkel
