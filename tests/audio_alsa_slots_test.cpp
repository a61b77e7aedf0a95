#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/application.h"
#include "platform/qt/qt_clock.h"
#include "soundcard/sine_synth.h"
#include "support/event_loop.h"
#include "support/window_fixture.h"
#include "support/retake.h"
#include "support/sound_server.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

constexpr int A = 800;
constexpr int B = 1010;
constexpr int C = 1200;
constexpr std::size_t BufferFrames = 256;

// The stream's buffers as the sound server played them: the recording
// read sample by sample against what the program filled, from the first
// frame of buffer `first` to the end of buffer `last` - 1. Silence that is
// not in the stream is a gap (a pause, or the device ran dry). Where the
// stream goes on after a gap other than where it stopped, the jump is
// noted; anything else that differs is a failure.
struct HeardBuffers {
    struct Gap {
        std::size_t buffer; // it fell within or just before this buffer
        std::size_t frames;
        bool operator==(const Gap&) const = default;
    };
    std::vector<int> freqs; // of each buffer heard, in order; 0 is silence
    std::vector<Gap> gaps;
    // After a gap the stream went on this many frames further than where
    // it stopped (frames lost when the device ran dry).
    std::vector<std::int64_t> jumps;
    // The device counted the last buffer played at the pause, and its sink
    // never carried the end of it: the recording ends in silence inside it.
    bool lastBufferCutByThePause = false;
    std::string failure;

    // While the device stands dry no buffer is played, so no fill comes,
    // and the slot timer runs on: the buffers filled from `from` to `to`
    // may be short by the gaps heard among them and among the four before,
    // which were queued while they were filled.
    int buffersOfGaps(std::size_t from, std::size_t to) const
    {
        int buffers = 0;
        for (const Gap& gap : gaps)
            if (gap.buffer + 4 >= from && gap.buffer <= to)
                buffers += static_cast<int>((gap.frames + BufferFrames - 1) / BufferFrames);
        return buffers;
    }
};

// The frequency whose sine buffer `k` of the stream holds, by the
// synthesiser's formula; -1 for none of them.
int freqOf(const std::vector<std::int16_t>& stream, std::size_t k)
{
    for (int f : {0, A, B, C}) {
        bool all = true;
        for (std::size_t i = 0; i < BufferFrames && all; ++i) {
            const std::size_t n = k * BufferFrames + i;
            all = stream[n] == sineSample(static_cast<std::int32_t>(n), 11025, f);
        }
        if (all)
            return f;
    }
    return -1;
}

HeardBuffers readBuffers(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& stream,
                         std::size_t first, std::size_t last)
{
    HeardBuffers heard;
    const std::size_t from = first * BufferFrames;
    const std::size_t to = last * BufferFrames;
    // Where the first buffer begins: its first 64 frames, not all silent.
    std::size_t p = 0;
    const auto startsHere = [&](std::size_t at) {
        return at + 64 <= rec.size() &&
               std::equal(rec.begin() + static_cast<std::ptrdiff_t>(at),
                          rec.begin() + static_cast<std::ptrdiff_t>(at + 64),
                          stream.begin() + static_cast<std::ptrdiff_t>(from));
    };
    while (p < rec.size() && !startsHere(p))
        ++p;
    if (p >= rec.size()) {
        heard.failure = "buffer " + std::to_string(first) + " was never recorded";
        return heard;
    }
    bool inGap = false;
    for (std::size_t n = from; n < to;) {
        const std::size_t k = n / BufferFrames - first;
        if (p >= rec.size()) {
            heard.failure = "the recording ends in buffer " + std::to_string(n / BufferFrames) + " frame " +
                            std::to_string(n % BufferFrames);
            if (inGap && n / BufferFrames + 1 == last) {
                // The silence after the pause is not a gap in the stream.
                heard.gaps.pop_back();
                heard.lastBufferCutByThePause = true;
                heard.failure += ", in the silence after the pause";
            }
            return heard;
        }
        if (rec[p] == stream[n]) {
            ++p, ++n;
            inGap = false;
        } else if (rec[p] == 0) {
            if (!inGap)
                heard.gaps.push_back({k, 0});
            ++heard.gaps.back().frames;
            inGap = true;
            ++p;
        } else {
            // Where the recording goes on instead, if nearby.
            std::int64_t found = 0;
            bool resumed = false;
            for (std::int64_t jump = -2048; jump <= 2048 && !resumed; ++jump) {
                const auto q = static_cast<std::int64_t>(n) + jump;
                resumed = jump != 0 && q >= 0 && static_cast<std::size_t>(q) + 64 <= stream.size() &&
                          p + 64 <= rec.size() &&
                          std::equal(rec.begin() + static_cast<std::ptrdiff_t>(p),
                                     rec.begin() + static_cast<std::ptrdiff_t>(p + 64), stream.begin() + q);
                found = jump;
            }
            if (!resumed || !inGap) {
                heard.failure = "buffer " + std::to_string(n / BufferFrames) + " frame " +
                                std::to_string(n % BufferFrames) + " was not heard as filled";
                if (resumed)
                    heard.failure += "; it goes on " + std::to_string(found) + " frames from there";
                return heard;
            }
            heard.jumps.push_back(found);
            n = static_cast<std::size_t>(static_cast<std::int64_t>(n) + found);
        }
    }
    for (std::size_t k = first; k < last; ++k)
        heard.freqs.push_back(freqOf(stream, k));
    return heard;
}

std::string describe(const HeardBuffers& heard)
{
    std::string text = heard.failure.empty() ? "whole" : heard.failure;
    text += "; gaps (buffer, frames):";
    for (const auto& gap : heard.gaps)
        text += " (" + std::to_string(gap.buffer) + ", " + std::to_string(gap.frames) + ")";
    text += "; jumps:";
    for (std::int64_t jump : heard.jumps)
        text += " " + std::to_string(jump);
    return text;
}

// Lengths of the runs of one frequency, in buffers.
std::vector<int> runLengths(const std::vector<int>& freqs)
{
    std::vector<int> runs;
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        if (k == 0 || freqs[k] != freqs[k - 1])
            runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// The main window on the real clock with the real ALSA stream into a sound
// server of the test's own, PulseAudio or PipeWire; it records what each
// fill wrote and when each tick of the slot timer came.
class MainWindowSound : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override
    {
        TONKEL_START_SERVER(server, SoundServer::create(GetParam()), Recorders);
        openWindow();
    }

    // Forgets the last take and records afresh with a new window.
    void retake()
    {
        ui.reset();
        form.reset();
        stream.clear();
        filledFreq.clear();
        filledAt.clear();
        ticks.clear();
        ASSERT_TRUE(server->startRecording(Recorders));
        openWindow();
    }

    // What the first recorder heard of buffers [first, last), and in
    // `verdict` what all of them heard, for retaking the take.
    HeardBuffers hearEach(std::size_t first, std::size_t last, TakeVerdict& verdict)
    {
        std::vector<HeardBuffers> each;
        for (const auto& recording : server->stopRecordingsS16())
            each.push_back(readBuffers(recording, stream, first, last));
        const HeardBuffers& front = each.front();
        verdict = {recordersAgree(each, [](const HeardBuffers& h) { return std::tie(h.failure, h.jumps, h.gaps); }),
                   !front.failure.empty() || !front.jumps.empty() || !front.gaps.empty(),
                   describeRecorders(each, [](const HeardBuffers& h) { return describe(h); })};
        verdict.serverCountedUnplayedFrames =
            verdict.recordersAgree && front.lastBufferCutByThePause && front.gaps.empty() && front.jumps.empty();
        return front;
    }

    void openWindow()
    {
        doubles = std::make_unique<WindowDoubles>();
        auto device = std::make_unique<AlsaWaveOutput>();
        audio = device.get();
        form = std::make_unique<MainWindow>(doubles->services(clock, std::move(device)), doubles->info);
        ui = std::make_unique<WindowParts>(*form);
        auto fill = audio->onFillBuffer;
        audio->onFillBuffer = [this, fill](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            const auto first = static_cast<std::size_t>(call.filledCount) * BufferFrames;
            const bool answer = fill(call, samples, count);
            stream.resize(first + BufferFrames);
            std::copy(samples, samples + BufferFrames, stream.begin() + static_cast<std::ptrdiff_t>(first));
            filledFreq.push_back(form->controller().pattern().soundingFrequency);
            filledAt.push_back(clock.now());
            return answer;
        };
        form->controller().soundCardPlayer().slotTimer().setOnTimer([this] {
            ticks.push_back(clock.now());
            doubles->app.dispatch([this] { form->controller().soundCardPlayer().beginNextSlot(); });
        });
        ui->toneAEntry->setText(QString::number(A));
        ui->toneBEntry->setText(QString::number(B));
        ui->toneCEntry->setText(QString::number(C));
        ASSERT_TRUE(runUntil([&] { return audio->filledCount() >= 12; }));
        ASSERT_TRUE(doubles->dialogs.shown.empty());
    }

    // Presses Start and plays the run to its end; returns the number of the
    // first buffer filled after the press.
    std::size_t playRun(const QString& pattern, int passes)
    {
        ui->patternEntry->setText(pattern);
        ui->passesEntry->setText(QString::number(passes));
        const std::size_t firstBuffer = filledFreq.size();
        startedAt = clock.now();
        ticks.clear();
        ui->startButton->click();
        EXPECT_TRUE(runUntil([&] { return !form->controller().soundCardPlayer().slotTimer().isEnabled(); }, passes * 1000 + 5000));
        runFor(200ms);
        return firstBuffer;
    }

    // The fills that came while tick `k` (1 = the first after Start) was
    // due: from its planned moment to when it came, widened by a few
    // milliseconds of jitter either side. A late tick moves them from the
    // slot it starts to the slot it ends; a fill and a tick that come
    // together may come in either order (the fills follow the server's
    // estimate of its position, which wavers by a few milliseconds).
    int fillsWhileTickDue(std::size_t k) const
    {
        if (k == 0 || k > ticks.size())
            return 0;
        constexpr Microseconds Jitter = 3ms;
        const Microseconds planned = plannedTick(k);
        return static_cast<int>(std::count_if(filledAt.begin(), filledAt.end(), [&](Microseconds at) {
            return at >= planned - Jitter && at <= ticks[k - 1] + Jitter;
        }));
    }

    // When tick `k` (1 = the first after Start) was due.
    Microseconds plannedTick(std::size_t k) const
    {
        return startedAt + Microseconds(125'000 * static_cast<std::int64_t>(k));
    }

    std::string tickReport() const
    {
        const auto ms = [](Microseconds d) {
            return " " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        std::string text = "ticks late (ms):";
        for (std::size_t k = 0; k < ticks.size(); ++k)
            text += ms(ticks[k] - plannedTick(k + 1));
        // A fill that comes late moves a buffer across a tick as a late
        // tick does; the fills show whether the stream kept its pace.
        text += "; fills (ms after start):";
        for (Microseconds at : filledAt)
            if (at >= startedAt)
                text += ms(at - startedAt);
        return text + "; underruns " + std::to_string(audio->underruns());
    }

    static constexpr int Recorders = 2;
    std::unique_ptr<SoundServer> server;
    QtClock clock;
    std::unique_ptr<WindowDoubles> doubles;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<WindowParts> ui;
    AlsaWaveOutput* audio = nullptr;

    std::vector<std::int16_t> stream;
    std::vector<int> filledFreq; // the sounding frequency at each fill, by buffer number
    std::vector<Microseconds> ticks;
    std::vector<Microseconds> filledAt; // when each fill came, by buffer number
    Microseconds startedAt{0};
};

// Each slot lasts 125 ms and is heard in whole buffers of 23.2 ms, so it is
// 5 or 6 buffers long and a pass of eight slots 43 or 44, if the stream asks
// for buffers at the pace it plays them. A server that takes data in bursts
// would make slots of 4 or 7. Counted in the recording; only a buffer
// filled while a tick was due may fall on either side of it.
TEST_P(MainWindowSound, EverySlotIsFiveOrSixBuffersAndEveryPassFortyThreeOrFour)
{
    constexpr int Passes = 5;
    HeardBuffers heard;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        const std::size_t afterStart = playRun(QStringLiteral("ABCABCAB"), Passes);
        const auto firstTone = static_cast<std::size_t>(
            std::find_if(filledFreq.begin() + static_cast<std::ptrdiff_t>(afterStart), filledFreq.end(),
                         [](int f) { return f != 0; }) -
            filledFreq.begin());
        // The buffers still queued at the end were not heard (whole).
        const std::size_t lastHeard = filledFreq.size() - static_cast<std::size_t>(audio->pendingCount());
        ASSERT_LT(firstTone, lastHeard) << "no tone was heard";
        heard = hearEach(firstTone, lastHeard, verdict);
    }, [&] { retake(); }));
    ASSERT_TRUE(heard.failure.empty()) << heard.failure << "; " << tickReport();
    EXPECT_LE(heard.jumps.size(), static_cast<std::size_t>(audio->underruns())) << tickReport();

    // Slot 7 of the last pass is cut by the pause (its buffers may all
    // still be queued), slot 8 never sounds.
    const std::vector<int> slotLengths = runLengths(heard.freqs);
    std::string report = tickReport() + "; slots:";
    for (int length : slotLengths)
        report += " " + std::to_string(length);
    report += "; gaps (buffer, frames):";
    for (const auto& gap : heard.gaps)
        report += " (" + std::to_string(gap.buffer) + ", " + std::to_string(gap.frames) + ")";
    constexpr std::size_t WholeSlots = 8 * Passes - 2;
    ASSERT_GE(slotLengths.size(), WholeSlots) << report;
    ASSERT_LE(slotLengths.size(), WholeSlots + 1) << report;
    // Where slot j + 1 begins among the buffers heard.
    std::vector<std::size_t> slotStart = {0};
    for (int length : slotLengths)
        slotStart.push_back(slotStart.back() + static_cast<std::size_t>(length));
    for (std::size_t j = 0; j < WholeSlots; ++j) {
        // Slot j + 1 is selected by tick j + 1 and ended by tick j + 2.
        const int fewer = fillsWhileTickDue(j + 1) + heard.buffersOfGaps(slotStart[j], slotStart[j + 1]);
        const int more = fillsWhileTickDue(j + 2);
        EXPECT_GE(slotLengths[j], 5 - fewer) << "slot " << j + 1 << "; " << report;
        EXPECT_LE(slotLengths[j], 6 + more) << "slot " << j + 1 << "; " << report;
    }
    for (std::size_t pass = 0; pass + 1 < Passes; ++pass) {
        const std::size_t from = pass * 8;
        const int buffers = static_cast<int>(slotStart[from + 8] - slotStart[from]);
        const int fewer = fillsWhileTickDue(from + 1) + heard.buffersOfGaps(slotStart[from], slotStart[from + 8]);
        EXPECT_GE(buffers, 43 - fewer) << "pass " << pass + 1 << "; " << report;
        EXPECT_LE(buffers, 44 + fillsWhileTickDue(from + 9)) << "pass " << pass + 1 << "; " << report;
    }
}

// The tick that selects slot 8 of the last pass pauses the stream: slot 8
// is never filled and never heard, and the next Start plays the rest of
// slot 7 that stayed queued, then silence, then its own first slot.
TEST_P(MainWindowSound, TheNextStartPlaysTheRestOfSlotSevenThenSilence)
{
    HeardBuffers heard;
    ASSERT_NO_FATAL_FAILURE(recordTakes(*server, [&](TakeVerdict& verdict) {
        for (int run = 0; run < 3; ++run)
            playRun(QStringLiteral("AAAAAABC"), 1);
        EXPECT_EQ(std::count(filledFreq.begin(), filledFreq.end(), C), 0) << "slot 8 of a last pass was filled";
        const auto firstTone =
            static_cast<std::size_t>(std::find(filledFreq.begin(), filledFreq.end(), A) - filledFreq.begin());
        ASSERT_LT(firstTone, filledFreq.size());
        // Everything filled from the first tone on was heard, in order: with
        // no buffer of slot 8 among them, slot 8 was not heard.
        heard = hearEach(firstTone, filledFreq.size() - static_cast<std::size_t>(audio->pendingCount()), verdict);
    }, [&] { retake(); }));
    ASSERT_TRUE(heard.failure.empty()) << heard.failure << "; " << tickReport();
    EXPECT_LE(heard.jumps.size(), static_cast<std::size_t>(audio->underruns())) << tickReport();
    std::vector<int> tones;
    for (int f : heard.freqs)
        if (tones.empty() || tones.back() != f)
            tones.push_back(f);
    // A pause between two buffers of slot 7 is a gap, not a change of tone.
    EXPECT_EQ(tones, (std::vector<int>{A, B, 0, A, B, 0, A, B})) << tickReport();
}

INSTANTIATE_TEST_SUITE_P(Alsa, MainWindowSound, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerKindName());

} // namespace
} // namespace tonkel::test
