#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/application.h"
#include "platform/qt/qt_clock.h"
#include "soundcard/sine_synth.h"
#include "soundcard/sound_card_player.h"
#include "support/event_loop.h"
#include "support/window_fixture.h"
#include "support/retake.h"
#include "support/sound_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <alsa/asoundlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

// Where the recording leaves the stream: `recorded` frames that are not in
// it (the silence of a pause or a gap), after which the stream goes on
// `indexJump` frames from where it left off (0: nothing lost or repeated).
struct Break {
    std::size_t recorded;
    std::int64_t indexJump;
    std::size_t at; // the stream index where it left off
    bool operator==(const Break&) const = default;
};

struct Comparison {
    std::size_t start = 0; // where stream[from] lies in the recording
    std::size_t matched = 0;
    std::vector<Break> breaks;
    std::string failure;
};

bool sameRun(const std::vector<std::int16_t>& rec, std::size_t p, const std::vector<std::int16_t>& stream,
             std::size_t q, std::size_t length)
{
    if (p + length > rec.size() || q + length > stream.size())
        return false;
    bool sound = false;
    for (std::size_t t = 0; t < length; ++t) {
        if (rec[p + t] != stream[q + t])
            return false;
        sound = sound || stream[q + t] != 0;
    }
    return sound;
}

// Compares the recording with stream[from, to) sample by sample.
Comparison compare(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& stream,
                   std::size_t from, std::size_t to)
{
    constexpr std::size_t Probe = 64;
    Comparison result;
    std::size_t p = 0;
    while (p < rec.size() && !sameRun(rec, p, stream, from, Probe))
        ++p;
    if (p == rec.size()) {
        result.failure = "the stream's first samples were never recorded";
        return result;
    }
    result.start = p;
    std::size_t q = from;
    while (q < to) {
        if (p < rec.size() && rec[p] == stream[q]) {
            ++p, ++q, ++result.matched;
            continue;
        }
        if (p >= rec.size()) {
            result.failure = "the recording ends at stream index " + std::to_string(q);
            return result;
        }
        bool found = false;
        for (std::size_t gap = 0; gap < 11025 * 2 && !found; ++gap) {
            for (std::int64_t jump = -512; jump <= 512 && !found; ++jump) {
                const auto q2 = static_cast<std::int64_t>(q) + jump;
                if (q2 < 0 || !sameRun(rec, p + gap, stream, static_cast<std::size_t>(q2), Probe))
                    continue;
                result.breaks.push_back({gap, jump, q});
                p += gap;
                q = static_cast<std::size_t>(q2);
                found = true;
            }
        }
        if (!found) {
            result.failure = "lost the stream at index " + std::to_string(q);
            return result;
        }
    }
    return result;
}

std::string describe(const Comparison& c)
{
    std::string text = c.failure + " matched " + std::to_string(c.matched) + " breaks:";
    for (const Break& b : c.breaks)
        text += " (" + std::to_string(b.recorded) + " frames, jump " + std::to_string(b.indexJump) + " at " +
                std::to_string(b.at) + ")";
    return text;
}

// Each recorder's recording against stream[from, to). Recorders that
// heard the same agree on where the stream broke off and how; a loss that
// only one of them shows was the server's, not the stream's.
struct Comparisons {
    std::vector<Comparison> each;

    std::string describe() const
    {
        return describeRecorders(each, [](const Comparison& c) { return test::describe(c); });
    }
    bool agree() const
    {
        return recordersAgree(each, [](const Comparison& c) { return std::tie(c.failure, c.matched, c.breaks); });
    }
    // What the take showed, for retaking it.
    TakeVerdict verdict() const
    {
        const Comparison& first = each.front();
        return {agree(), !first.failure.empty() || !first.breaks.empty(), describe()};
    }
};

Comparisons compareEach(const std::vector<std::vector<std::int16_t>>& recordings, const std::vector<std::int16_t>& stream,
                        std::size_t from, std::size_t to)
{
    Comparisons result;
    for (const auto& recording : recordings)
        result.each.push_back(compare(recording, stream, from, to));
    return result;
}

// True where the recorders heard the stream go back at a break: frames
// played twice. A server that misses quanta of the stream loses frames or
// puts silence in; it never plays ours twice, so that is the stream's.
// `pauseMayRepeat`: frames the longest break, a pause by drop, may go back.
bool repeatsFrames(const Comparisons& comparisons, std::int64_t pauseMayRepeat)
{
    const auto& breaks = comparisons.each.front().breaks;
    const auto pause = std::max_element(breaks.begin(), breaks.end(),
                                        [](const Break& a, const Break& b) { return a.recorded < b.recorded; });
    return comparisons.agree() && std::any_of(breaks.begin(), breaks.end(), [&](const Break& b) {
               return b.indexJump < (&b == &*pause ? -pauseMayRepeat : 0);
           });
}

// A stream straight from the synthesiser: buffer k holds samples 256k to
// 256k + 255 at `freq`, so the recording can be checked against it. It
// plays into a sound server of the test's own, PulseAudio or PipeWire.
class AlsaStream : public ::testing::Test {
protected:
    virtual ServerKind serverKind() const = 0;

    void SetUp() override
    {
        TONKEL_START_SERVER(server, SoundServer::create(serverKind()), Recorders);
    }

    // Forgets the last take and records afresh.
    void retake()
    {
        out.reset();
        stream.clear();
        fillTimes.clear();
        failures.clear();
        freq = 1000;
        ASSERT_TRUE(server->startRecording(Recorders));
    }

    void open(AlsaWaveOutput::PauseBy pauseBy = AlsaWaveOutput::PauseBy::Device)
    {
        out = std::make_unique<AlsaWaveOutput>("default", pauseBy);
        out->onFillBuffer = [this](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            const std::int32_t first = call.filledCount * count;
            writeSine(samples, count, first, call.frameRate, freq);
            stream.insert(stream.end(), samples, samples + count);
            fillTimes.push_back(std::chrono::steady_clock::now());
            return true;
        };
        out->onFailure = [this](const std::string& reason) { failures.push_back(reason); };
        ASSERT_TRUE(out->beginPlayback({11025, 256})) << out->lastErrorText();
    }

    bool playUntilFilled(std::int32_t buffers)
    {
        return runUntil([&] { return out->filledCount() >= buffers; });
    }

    // Turns the tone off and plays on until the end of the tone and some
    // silence after it must have been heard; returns the stream index up to
    // which the recording must hold the stream.
    std::size_t endWithSilence()
    {
        freq = 0;
        const auto end = static_cast<std::size_t>(out->filledCount() + 4) * 256;
        EXPECT_TRUE(playUntilFilled(out->filledCount() + 12));
        runFor(100ms);
        return end;
    }

    static constexpr int Recorders = 2;
    std::unique_ptr<SoundServer> server;
    std::unique_ptr<AlsaWaveOutput> out;
    std::int32_t freq = 1000;
    std::vector<std::int16_t> stream;
    std::vector<std::chrono::steady_clock::time_point> fillTimes;
    std::vector<std::string> failures; // what onFailure was told
};

class AlsaPlayback : public AlsaStream, public ::testing::WithParamInterface<ServerKind> {
protected:
    ServerKind serverKind() const override { return GetParam(); }
};

TEST_P(AlsaPlayback, DeviceTakesTheStreamsOwnBuffers)
{
    open();
    EXPECT_EQ(out->periodFrames(), 256u);
    EXPECT_EQ(out->ringFrames(), 1024u);
}

class AlsaPause : public AlsaStream,
                  public ::testing::WithParamInterface<std::tuple<ServerKind, AlsaWaveOutput::PauseBy>> {
protected:
    ServerKind serverKind() const override { return std::get<0>(GetParam()); }
    AlsaWaveOutput::PauseBy pauseBy() const { return std::get<1>(GetParam()); }
};

// A pause holds the queued frames and a resume plays them: nothing is
// lost. Pausing by drop writes again from a period before the play
// position the device told just before the drop, so a frame may repeat:
// at most what was queued ahead of that position (the program's buffers)
// and that period, never more.
TEST_P(AlsaPause, PauseKeepsEveryQueuedFrame)
{
    Comparisons comparisons;
    std::int64_t mayRepeat = 0;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        open(pauseBy());
        ASSERT_TRUE(playUntilFilled(60));
        out->setPaused(true);
        runFor(50ms);
        const std::size_t fillsAtPause = fillTimes.size();
        runFor(300ms);
        EXPECT_EQ(fillTimes.size(), fillsAtPause) << "no fill while paused";
        out->setPaused(false);
        ASSERT_TRUE(playUntilFilled(out->filledCount() + 60));
        const auto end = endWithSilence();
        comparisons = compareEach(server->stopRecordingsS16(), stream, 0, end);
        if (pauseBy() == AlsaWaveOutput::PauseBy::Drop)
            mayRepeat = static_cast<std::int64_t>(4 * 256 + out->periodFrames());
        verdict = comparisons.verdict();
        verdict.playersOwnFault = repeatsFrames(comparisons, mayRepeat);
    }, [&] { retake(); }));
    const Comparison& comparison = comparisons.each.front();
    ASSERT_TRUE(comparison.failure.empty()) << comparisons.describe();
    EXPECT_FALSE(repeatsFrames(comparisons, mayRepeat)) << "frames played twice: " << comparisons.describe();
    // The pause, and a gap for each underrun the stream saw (one at the
    // pause is heard in the pause's own gap).
    ASSERT_FALSE(comparison.breaks.empty()) << comparisons.describe();
    ASSERT_LE(comparison.breaks.size(), 1u + static_cast<std::size_t>(out->underruns()))
        << comparisons.describe();
    const Break& pause = *std::max_element(comparison.breaks.begin(), comparison.breaks.end(),
                                           [](const Break& a, const Break& b) { return a.recorded < b.recorded; });
    EXPECT_GT(pause.recorded, 11025u * 300 / 1000);
    if (pauseBy() == AlsaWaveOutput::PauseBy::Device) {
        EXPECT_EQ(pause.indexJump, 0);
    } else {
        EXPECT_LE(pause.indexJump, 0) << "frames were lost";
        EXPECT_GE(pause.indexJump, -mayRepeat);
    }
    // A gap where the stream ran dry goes on with the next frame.
    for (const Break& b : comparison.breaks) {
        if (&b != &pause) {
            EXPECT_EQ(b.indexJump, 0) << comparisons.describe();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Alsa, AlsaPause,
                         ::testing::Combine(::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                                            ::testing::Values(AlsaWaveOutput::PauseBy::Device,
                                                              AlsaWaveOutput::PauseBy::Drop)),
                         [](const auto& info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == AlsaWaveOutput::PauseBy::Device
                                         ? "_DevicePause"
                                         : "_DropAndRewrite");
                         });

// A GUI thread held longer than the queued data lasts: the device runs dry,
// the component counts it and starts again with the next frame of the
// stream; the gap is not part of the sample index.
TEST_P(AlsaPlayback, UnderrunIsRecoveredAndTheGapIsNotCounted)
{
    Comparisons comparisons;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        open();
        ASSERT_TRUE(playUntilFilled(40));
        std::this_thread::sleep_for(250ms);
        ASSERT_TRUE(playUntilFilled(out->filledCount() + 40));
        EXPECT_GE(out->underruns(), 1);
        EXPECT_TRUE(out->isActive());
        const auto end = endWithSilence();
        comparisons = compareEach(server->stopRecordingsS16(), stream, 0, end);
        verdict = comparisons.verdict();
    }, [&] { retake(); }));
    const Comparison& comparison = comparisons.each.front();
    ASSERT_TRUE(comparison.failure.empty()) << comparisons.describe();
    ASSERT_FALSE(comparison.breaks.empty());
    ASSERT_LE(comparison.breaks.size(), static_cast<std::size_t>(out->underruns())) << comparisons.describe();
    for (const Break& b : comparison.breaks)
        EXPECT_EQ(b.indexJump, 0) << comparisons.describe();
    // The thread slept 250 ms and the queue covered up to 93 ms of it; a
    // server with a fixed quantum hears the gap in whole quanta.
    EXPECT_GT(comparison.breaks.front().recorded,
              11025u * 150 / 1000 - static_cast<std::size_t>(server->quantumFrames()));
}

TEST_P(AlsaPlayback, ServerThatVanishesEndsTheStreamAndTheLoopGoesOn)
{
    open();
    ASSERT_TRUE(playUntilFilled(20));
    server->stop();
    ASSERT_TRUE(runUntil([&] { return !out->isActive(); }, 5000)) << "the stream did not notice";
    EXPECT_FALSE(out->lastErrorText().empty());
    EXPECT_EQ(failures, std::vector<std::string>{out->lastErrorText()}) << "the owner is told once";
    const std::int32_t filled = out->filledCount();
    bool ticked = false;
    QTimer::singleShot(50ms, [&] { ticked = true; });
    EXPECT_TRUE(runUntil([&] { return ticked; }, 2000));
    out->setPaused(true);
    out->setPaused(false);
    runFor(100ms);
    EXPECT_EQ(out->filledCount(), filled);
}

INSTANTIATE_TEST_SUITE_P(Alsa, AlsaPlayback, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerKindName());

class AlsaSoundCardPlayer : public ::testing::TestWithParam<ServerKind> {};

// The sound-card player on the real clock: its fill handler's samples come
// out of the sound server exactly, and frequency 0 is silence.
TEST_P(AlsaSoundCardPlayer, ItsStreamIsRecordedSampleForSample)
{
    std::unique_ptr<SoundServer> server;
    TONKEL_START_SERVER(server, SoundServer::create(GetParam()), 2);

    std::vector<std::vector<std::int16_t>> recordings;
    std::vector<std::int16_t> stream;
    std::size_t toneStart = 0;
    std::int64_t underruns = 0;
    Comparisons comparisons;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        // The sound-card player alone, as the window binds it.
        QtClock clock;
        RecordingDialogs dialogs;
        TonePattern pattern;
        AlsaWaveOutput out;
        SoundCardPlayer player(pattern, out, clock, dialogs);
        out.onFillBuffer = [&](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            return player.fillBuffer(call, samples, count);
        };
        player.streamStartTimer().setOnTimer([&] { player.startStream("0"); });

        ASSERT_TRUE(runUntil([&] { return out.filledCount() >= 12; }));
        EXPECT_TRUE(dialogs.shown.empty());
        const std::int32_t toneFrom = out.filledCount();
        pattern.soundingFrequency = 1000;
        ASSERT_TRUE(runUntil([&] { return out.filledCount() >= toneFrom + 90; }));
        const std::int32_t silenceFrom = out.filledCount();
        pattern.soundingFrequency = 0;
        ASSERT_TRUE(runUntil([&] { return out.filledCount() >= silenceFrom + 30; }));
        runFor(200ms);
        recordings = server->stopRecordingsS16();
        underruns = out.underruns();

        stream.assign(static_cast<std::size_t>(silenceFrom + 20) * 256, 0);
        for (auto n = static_cast<std::size_t>(toneFrom) * 256; n < static_cast<std::size_t>(silenceFrom) * 256; ++n)
            stream[n] = sineSample(static_cast<std::int32_t>(n), 11025, 1000);
        toneStart = static_cast<std::size_t>(toneFrom) * 256;
        comparisons = compareEach(recordings, stream, toneStart, stream.size());
        verdict = comparisons.verdict();
    }, [&] { ASSERT_TRUE(server->startRecording(2)); }));
    const auto& recording = recordings.front();
    const Comparison& comparison = comparisons.each.front();
    ASSERT_TRUE(comparison.failure.empty()) << comparisons.describe();
    // A busy machine may starve the stream; each gap must be one the
    // component saw and recovered from, with nothing lost.
    EXPECT_LE(comparison.breaks.size(), static_cast<std::size_t>(underruns)) << comparisons.describe();
    for (const Break& b : comparison.breaks)
        EXPECT_EQ(b.indexJump, 0) << comparisons.describe();
    EXPECT_EQ(comparison.matched, stream.size() - toneStart);
    // Silence before the tone, as the stream played it since launch.
    for (std::size_t p = 0; p < comparison.start; ++p)
        ASSERT_EQ(recording[p], 0) << "recorded frame " << p;
}

INSTANTIATE_TEST_SUITE_P(Alsa, AlsaSoundCardPlayer, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerKindName());

const std::string NoSuchPcm = "tonkel_no_such_pcm";

TEST(AlsaNoDevice, BeginPlaybackAnswersFalseWithAlsasReason)
{
    AlsaWaveOutput out(NoSuchPcm);
    int fills = 0;
    out.onFillBuffer = [&](const FillCall&, std::int16_t*, std::int32_t&) { return ++fills, true; };
    bool told = false;
    out.onFailure = [&](const std::string&) { told = true; };
    EXPECT_FALSE(out.beginPlayback({11025, 256}));
    EXPECT_EQ(out.lastErrorText(), snd_strerror(-ENOENT));
    EXPECT_FALSE(told) << "a failed start is told by its answer alone";
    EXPECT_FALSE(out.isActive());
    EXPECT_EQ(fills, 0);
    out.setPaused(true);
    EXPECT_TRUE(out.isPaused()) << "recorded without a stream";
}

TEST(AlsaNoDevice, TheProgramSaysSoOnceAndGoesOn)
{
    WindowFixture window(std::make_unique<AlsaWaveOutput>(NoSuchPcm));

    window.clock.advance(10ms);
    ASSERT_EQ(window.dialogs.shown.size(), 1u);
    EXPECT_EQ(window.dialogs.shown[0].kind, RecordingDialogs::Kind::Message);
    EXPECT_EQ(window.dialogs.shown[0].text, std::string("Audio Out failed because: \r") + snd_strerror(-ENOENT));
    window.ui.startButton->click();
    window.clock.advance(6s);
    EXPECT_EQ(window.dialogs.shown.size(), 1u);
    EXPECT_EQ(window.controller().pattern().passesCounted, 5);
    EXPECT_FALSE(window.controller().soundCardPlayer().slotTimer().isEnabled());
}

} // namespace
} // namespace tonkel::test
