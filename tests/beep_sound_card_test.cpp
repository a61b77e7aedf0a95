#include "platform/beep_sound_card.h"
#include "platform/linux_beeper.h"
#include "support/pulse_server.h"
#include "support/tone_track.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <numbers>
#include <thread>
#include <vector>

namespace tonkel {
namespace {

using test::PulseServer;
using test::ToneStep;

constexpr int Rate = 48000;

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

class BeepSoundCardTest : public ::testing::TestWithParam<ToneCase> {
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer({Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")});
        if (!server->start())
            startError = server->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete beep;
        beep = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(startError.empty()) << startError;
        // One stream for every tone, as the program keeps it.
        if (!beep)
            beep = new BeepSoundCard;
    }

    static inline PulseServer* server = nullptr;
    static inline BeepSoundCard* beep = nullptr;
    static inline std::string startError;
};

TEST_P(BeepSoundCardTest, TheRecordingHoldsTheToneAtItsFrequencyForItsDuration)
{
    const ToneCase& c = GetParam();
    // The recorder is running when startRecording() returns, but it takes a
    // moment to connect, and it hands on what it heard with some latency.
    ASSERT_TRUE(server->startRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(beep->sound(c.frequency, c.duration));
    // Back in the event loop: the playback ends.
    QCoreApplication::processEvents();
    ASSERT_TRUE(beep->waitUntilClosed(std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::int16_t> recording = server->stopRecordingS16();

    const std::vector<ToneStep> steps = {{c.frequency, c.duration}};
    const test::ToneTrack track = test::trackTones(
        recording, steps, {Rate, BeepSoundCard::Amplitude, BeepSoundCard::FadeFrames});
    ASSERT_TRUE(track.allFound()) << "nothing was heard";
    const test::TrackedTone& tone = track.tones.front();
    EXPECT_EQ(tone.mismatched, 0u);
    EXPECT_EQ(tone.gapsInside, 0u);
    EXPECT_EQ(tone.length, tone.expected);
    EXPECT_EQ(track.loudAfterEnd, 0u);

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
                         ::testing::Values(ToneCase{"Tone800", 800, 250},
                                           ToneCase{"Tone5490", 5490, 125},
                                           ToneCase{"RestTone20000", 20000, 250},
                                           ToneCase{"Tone1000OneSecond", 1000, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tones one playback of the Beep loop makes: `passes` times the run
// table's entries.
struct PlaybackCase {
    const char* name;
    std::vector<ToneStep> pass;
    int passes;
};

std::vector<ToneStep> repeated(const PlaybackCase& c)
{
    std::vector<ToneStep> steps;
    for (int p = 0; p < c.passes; ++p)
        steps.insert(steps.end(), c.pass.begin(), c.pass.end());
    return steps;
}

test::ToneTrackSettings trackSettings()
{
    return {Rate, BeepSoundCard::Amplitude, BeepSoundCard::FadeFrames};
}

class BeepPlaybackTest : public ::testing::TestWithParam<PlaybackCase> {
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer({Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")});
        if (!server->start())
            startError = server->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(startError.empty()) << startError; }

    // Plays `steps` as the Beep loop does, then hands control back to the
    // event loop, which ends the playback, and records it all.
    std::vector<std::int16_t> recordPlayback(BeepSoundCard& beep, const std::vector<ToneStep>& steps)
    {
        EXPECT_TRUE(server->startRecording());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const ToneStep& step : steps)
            EXPECT_TRUE(beep.sound(step.frequencyHz, step.durationMs));
        QCoreApplication::processEvents();
        EXPECT_TRUE(beep.waitUntilClosed(std::chrono::seconds(5))) << "the stream did not play out";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return server->stopRecordingS16();
    }

    static inline PulseServer* server = nullptr;
    static inline std::string startError;
};

TEST_P(BeepPlaybackTest, TonesJoinWithoutSeamAtTheirLengthsAndTheStreamEndsFadedAndSilent)
{
    const PlaybackCase& c = GetParam();
    const std::vector<ToneStep> steps = repeated(c);
    BeepSoundCard beep;
    const std::vector<std::int16_t> recording = recordPlayback(beep, steps);
    const test::ToneTrack track = test::trackTones(recording, steps, trackSettings());

    constexpr std::size_t OneMs = Rate / 1000;
    ASSERT_FALSE(track.tones.empty());
    for (std::size_t k = 0; k < track.tones.size(); ++k) {
        const test::TrackedTone& tone = track.tones[k];
        ASSERT_TRUE(tone.found) << "tone " << k << " (" << steps[k].frequencyHz << " Hz) never heard";
        // Every sample is the expected one: the sine goes on from the tone
        // before, and the last tone ends in the fade.
        EXPECT_EQ(tone.mismatched, 0u) << "tone " << k << " (" << steps[k].frequencyHz << " Hz)";
        EXPECT_EQ(tone.seamBefore, 0u) << "silence before tone " << k;
        EXPECT_EQ(tone.gapsInside, 0u) << "silence inside tone " << k;
        EXPECT_NEAR(static_cast<double>(tone.length), static_cast<double>(tone.expected), OneMs)
            << "tone " << k;
    }

    // A pass is the span from its first tone's start to the next pass's.
    const std::size_t perPass = c.pass.size();
    for (std::size_t k = perPass; k < track.tones.size(); k += perPass) {
        const std::size_t passLength = track.tones[k].begin - track.tones[k - perPass].begin;
        EXPECT_NEAR(static_cast<double>(passLength), Rate, 2.0 * OneMs) << "pass " << k / perPass;
    }

    // It ends fading to zero, not cut mid-wave, and nothing sounds after.
    ASSERT_GT(track.end, 0u);
    EXPECT_EQ(recording[track.end - 1], 0);
    EXPECT_EQ(track.loudAfterEnd, 0u) << "sound after the last tone";
    if (track.disturbed() > 0)
        std::printf("[   NOTE   ] %zu tones disturbed by the server or the recorder\n",
                    track.disturbed());
}

INSTANTIATE_TEST_SUITE_P(
    RunTables, BeepPlaybackTest,
    ::testing::Values(
        // "ABCABC__" with the default tones, two passes.
        PlaybackCase{"ThreeTonesAndRest",
                     {{800, 125}, {1010, 125}, {1200, 125}, {800, 125}, {1010, 125}, {1200, 125},
                      {20000, 250}},
                     2},
        // "ABBBBBBA": the last run of a pass and the first of the next are
        // two calls of the same frequency; the sine must go on across them.
        PlaybackCase{"EqualToneAcrossPasses", {{800, 125}, {1010, 750}, {800, 125}}, 2},
        // "A_A_A_A_": a rest tone between every two tones.
        PlaybackCase{"AlternatingRests",
                     {{5490, 125}, {20000, 125}, {5490, 125}, {20000, 125}, {5490, 125},
                      {20000, 125}, {5490, 125}, {20000, 125}},
                     2},
        // One run of the whole pass, three passes.
        PlaybackCase{"OneToneAPass", {{150, 1000}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(BeepSoundCardStall, AServerThatStopsPlayingLosesTheToneToTheNextOutputAfterItsTime)
{
    PulseServer server({Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    std::vector<ToneStep> handedOn;
    std::vector<std::unique_ptr<BeepOutput>> outputs;
    auto card = std::make_unique<BeepSoundCard>(
        "default", [](std::uint32_t) {},
        BeepSoundCard::Bounds{std::chrono::milliseconds(1000), std::chrono::milliseconds(300)});
    BeepSoundCard& soundCard = *card;
    outputs.push_back(std::move(card));
    outputs.push_back(std::make_unique<RecordingOutput>(handedOn));
    LinuxBeeper beeper(std::move(outputs));

    beeper.Beep(800, 125);
    EXPECT_TRUE(handedOn.empty()) << "the sound card did not take the first tone";

    // The server stops taking samples, as a hung one would.
    ASSERT_EQ(kill(static_cast<pid_t>(server.processId()), SIGSTOP), 0);
    const auto before = std::chrono::steady_clock::now();
    beeper.Beep(1010, 250);
    const auto stalledFor = std::chrono::steady_clock::now() - before;
    beeper.Beep(1200, 125);
    beeper.Beep(20000, 250);
    ASSERT_EQ(kill(static_cast<pid_t>(server.processId()), SIGCONT), 0);

    // The stalled tone kept its time; the ones after went to the next output.
    EXPECT_GE(stalledFor, std::chrono::milliseconds(250));
    EXPECT_EQ(handedOn, (std::vector<ToneStep>{{1200, 125}, {20000, 250}}));

    // The next playback, once the server is back and the stalled stream
    // has let go, has the sound card again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(soundCard.waitUntilClosed(std::chrono::seconds(10)));
    handedOn.clear();
    beeper.Beep(800, 125);
    EXPECT_TRUE(handedOn.empty());
}

TEST(BeepSoundCardStall, AServerStoppedBeforeThePlaybackCostsAtMostTheOpeningBound)
{
    PulseServer server({Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    std::vector<ToneStep> handedOn;
    std::vector<std::unique_ptr<BeepOutput>> outputs;
    outputs.push_back(std::make_unique<BeepSoundCard>(
        "default", [](std::uint32_t) {},
        BeepSoundCard::Bounds{std::chrono::milliseconds(300), std::chrono::milliseconds(300)}));
    outputs.push_back(std::make_unique<RecordingOutput>(handedOn));
    LinuxBeeper beeper(std::move(outputs));

    ASSERT_EQ(kill(static_cast<pid_t>(server.processId()), SIGSTOP), 0);
    beeper.Beep(800, 125);
    beeper.Beep(1010, 125);
    QCoreApplication::processEvents();
    // A new playback while the stuck opening has not come back: no second try.
    beeper.Beep(1200, 125);
    ASSERT_EQ(kill(static_cast<pid_t>(server.processId()), SIGCONT), 0);
    EXPECT_EQ(handedOn, (std::vector<ToneStep>{{800, 125}, {1010, 125}, {1200, 125}}));
}

TEST(BeepSoundCardUnavailable, AStreamThatCannotBeOpenedGivesWayAtOnceAndQuietly)
{
    BeepSoundCard beep("tonkel_no_such_device", [](std::uint32_t) {
        ADD_FAILURE() << "a tone that never sounded must not take its time here";
    });

    std::fflush(stderr);
    FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
    const bool first = beep.sound(800, 125);
    const bool second = beep.sound(800, 125);
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    std::rewind(captured);
    std::string said;
    for (int ch; (ch = std::fgetc(captured)) != EOF;)
        said += static_cast<char>(ch);
    std::fclose(captured);
    EXPECT_EQ(said, "");
}

} // namespace
} // namespace tonkel
