#include "platform/beep_sound_card.h"
#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace tonkel {
namespace {

using test::ServerKind;
using test::SoundServer;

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

// Each tone case plays into each kind of sound server. The cases of one
// kind share a server and one Beep stream, as the program keeps it; the
// server changes only where the kind does.
class BeepSoundCardTest : public ::testing::TestWithParam<std::tuple<ServerKind, ToneCase>> {
protected:
    static void TearDownTestSuite() { stopServer(); }

    static void stopServer()
    {
        beep.reset();
        server.reset();
        startError.clear();
    }

    void SetUp() override
    {
        const ServerKind kind = std::get<0>(GetParam());
        TONKEL_SKIP_UNLESS_SERVER_AVAILABLE(kind);
        if (!server || server->kind() != kind) {
            stopServer();
            server = SoundServer::create(kind, {Rate, QStringLiteral("s16le"), 1, QStringLiteral("beep_sink")});
            if (!server->start())
                startError = server->error().toStdString();
        }
        ASSERT_TRUE(startError.empty()) << startError;
        if (!beep)
            beep = std::make_unique<BeepSoundCard>();
    }

    static inline std::unique_ptr<SoundServer> server;
    static inline std::unique_ptr<BeepSoundCard> beep;
    static inline std::string startError;
};

TEST_P(BeepSoundCardTest, TheRecordingHoldsTheToneAtItsFrequencyForItsDuration)
{
    const ToneCase& c = std::get<1>(GetParam());
    // The recorder is running when startRecording() returns, but it takes a
    // moment to connect, and it hands on what it heard with some latency.
    ASSERT_TRUE(server->startRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(beep->sound(c.frequency, c.duration));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::int16_t> recording = server->stopRecordingS16();

    std::size_t first = recording.size(), last = 0;
    for (std::size_t n = 0; n < recording.size(); ++n) {
        if (std::abs(recording[n]) > 1000) {
            first = std::min(first, n);
            last = n;
        }
    }
    ASSERT_LT(first, recording.size()) << "nothing was heard";
    const std::size_t expectedFrames = Rate * c.duration / 1000;
    // The tone's own first and last samples may lie near a zero crossing.
    EXPECT_NEAR(static_cast<double>(last + 1 - first), static_cast<double>(expectedFrames), 24.0);

    const double rms = rmsOf(recording, first, last + 1);
    const double atTone = amplitudeAt(recording, first, last + 1, c.frequency);
    EXPECT_NEAR(atTone, BeepSoundCard::Amplitude * 32767, 0.03 * 32767 * BeepSoundCard::Amplitude);
    // All of the signal is that one tone: a folded or resampled tone would
    // put its energy elsewhere.
    EXPECT_NEAR(atTone / std::numbers::sqrt2, rms, 0.03 * rms);
}

INSTANTIATE_TEST_SUITE_P(Tones, BeepSoundCardTest,
                         ::testing::Combine(::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                                            ::testing::Values(ToneCase{"Tone800", 800, 250},
                                                              ToneCase{"Tone5490", 5490, 125},
                                                              ToneCase{"RestTone20000", 20000, 250},
                                                              ToneCase{"Tone1000OneSecond", 1000, 1000})),
                         [](const auto& info) {
                             return std::string(test::nameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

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
