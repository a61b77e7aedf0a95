#include "support/event_loop.h"
#include "support/ideal_pattern.h"
#include "support/retake.h"
#include "support/sound_server.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <string>
#include <tuple>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

const QString Render = QStringLiteral(TONKEL_RENDER_EXECUTABLE);

// The recording against the ideal samples: from the first sound on, each
// recorded sample is the next ideal one, or silence a server put in (its
// start-up, or a quantum it missed under load); nothing may be lost,
// changed or repeated.
struct Match {
    std::size_t soundAt = 0;     // the ideal stream's first sound in the recording
    std::size_t matched = 0;     // ideal samples found in order, counted from the first sound
    std::size_t inserted = 0;    // silent samples the server put in between
    std::size_t loudAfter = 0;   // samples after the match that are not silent
    std::string failure;
};

Match matchRecording(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& ideal,
                     std::size_t idealEnd)
{
    Match m;
    std::size_t from = 0;
    while (from < ideal.size() && ideal[from] == 0)
        ++from;
    std::size_t p = 0;
    while (p < rec.size() && rec[p] == 0)
        ++p;
    if (p == rec.size() || from == ideal.size()) {
        m.failure = "no sound recorded";
        return m;
    }
    m.soundAt = p;
    std::size_t q = from;
    while (q < idealEnd && p < rec.size()) {
        if (rec[p] == ideal[q]) {
            ++p, ++q;
        } else if (rec[p] == 0) {
            ++p, ++m.inserted;
        } else {
            m.failure = "sample " + std::to_string(q) + " is " + std::to_string(rec[p]) + ", not " +
                        std::to_string(ideal[q]);
            break;
        }
    }
    m.matched = q - from;
    for (; p < rec.size(); ++p)
        m.loudAfter += rec[p] != 0;
    return m;
}

class RenderPlay : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override
    {
        TONKEL_START_SERVER(server, SoundServer::create(GetParam()), Recorders);
    }

    // Each recorder's recording against the ideal samples up to `idealEnd`:
    // the first recorder's match, and in `verdict` what all of them heard,
    // for retaking the take.
    Match matchEach(const std::vector<std::int16_t>& ideal, std::size_t idealEnd, TakeVerdict& verdict)
    {
        std::vector<Match> each;
        std::vector<std::vector<std::int16_t>> recordings = server->stopRecordingsS16();
        for (const auto& recording : recordings)
            each.push_back(matchRecording(recording, ideal, idealEnd));
        const Match& front = each.front();
        verdict = {recordersAgree(each, [](const Match& m) { return std::tie(m.failure, m.matched, m.loudAfter); }),
                   !front.failure.empty() || front.loudAfter != 0, describeRecorders(each, [](const Match& m) {
                       return (m.failure.empty() ? "whole" : m.failure) + ", " + std::to_string(m.matched) +
                              " matched, " + std::to_string(m.loudAfter) + " loud after";
                   })};
        lastRecording = std::move(recordings.front());
        recorders = verdict.heard;
        return front;
    }

    // The server's start() pointed this process's environment at it; the
    // child gets that environment as it stands.
    void start(const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(Render, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    static constexpr int Recorders = 2;
    std::unique_ptr<SoundServer> server;
    QProcess process;
    std::vector<std::int16_t> lastRecording; // the first recorder's, of the last take
    std::string recorders;                   // what each recorder heard, of the last take
};

// --play plays the whole ideal pattern and ends only once its last sample
// has been played: the recording holds every sample up to the last, which
// is a tone's (a rest at the end would hide a lost tail), and after them
// only silence.
TEST_P(RenderPlay, WholePatternIsRecordedSampleForSample)
{
    const std::array<std::int32_t, 8> slotTable = {0, 800, 1010, 1200, 0, 1200, 1010, 800};
    const auto ideal = idealPattern(slotTable, 3);
    std::size_t lastSound = ideal.size();
    while (lastSound > 0 && ideal[lastSound - 1] == 0)
        --lastSound;
    Match m;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        start({"--tones", "800,1010,1200", "--pattern", "_ABC_CBA", "--passes", "3", "--play"});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
        runFor(300ms);
        m = matchEach(ideal, lastSound, verdict);
    }, [&] { ASSERT_TRUE(server->startRecording(Recorders)); }));
    ASSERT_TRUE(m.failure.empty()) << m.failure << " after " << m.matched << " samples (" << recorders << ")";
    // From the first sound (slot 2 of the first pass) to the last, every sample.
    EXPECT_EQ(lastSound, ideal.size());
    EXPECT_EQ(m.matched, lastSound - static_cast<std::size_t>(11025 / 8));
    EXPECT_EQ(m.loudAfter, 0u);
    // Silence the server put in only ever adds; none is usual.
    RecordProperty("inserted_silence_samples", static_cast<int>(m.inserted));
}

// SIGINT while playing: the tone stops at once, status 130. What was heard
// is the pattern up to where it stopped, then only silence, long before
// the passes asked for were over.
TEST_P(RenderPlay, InterruptStopsTheToneAndEndsWith130)
{
    const std::array<std::int32_t, 8> slotTable = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    const auto ideal = idealPattern(slotTable, 60);
    Match m;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        start({"--tones", "1000,1010,1200", "--pattern", "AAAAAAAA", "--passes", "60", "--play"});
        // Some of the tone is under way; how much does not matter.
        runFor(1500ms);
        ASSERT_EQ(process.state(), QProcess::Running);
        ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 130);
        // A second of the recording after the exit: the tone must not go on.
        runFor(1000ms);
        m = matchEach(ideal, ideal.size(), verdict);
    }, [&] { ASSERT_TRUE(server->startRecording(Recorders)); }));
    const auto& recording = lastRecording;
    // The match ends where the tone stopped; silence follows to the end.
    EXPECT_TRUE(m.failure.empty()) << m.failure << " (" << recorders << ")";
    EXPECT_GT(m.matched, 0u);
    EXPECT_LT(m.matched, static_cast<std::size_t>(30 * 11025)) << "the tone played on";
    EXPECT_EQ(m.loudAfter, 0u);
    std::size_t silentTail = 0;
    while (silentTail < recording.size() && recording[recording.size() - 1 - silentTail] == 0)
        ++silentTail;
    // The second recorded after the exit, less what a busy server and
    // recorder may not have passed on yet, is silence.
    EXPECT_GT(silentTail, static_cast<std::size_t>(11025 / 2));
}

INSTANTIATE_TEST_SUITE_P(Servers, RenderPlay, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerKindName());

} // namespace
} // namespace tonkel::test
