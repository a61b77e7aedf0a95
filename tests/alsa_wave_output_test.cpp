#include "doubles/alsa/fake_alsa_pcm.h"
#include "platform/alsa/alsa_wave_output.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;
using PauseBy = AlsaWaveOutput::PauseBy;

// The ALSA wave output on a device in the test's hands and on a clock of
// the test's own: what the device played is known frame for frame, so a
// frame written again after it was heard shows.
class AlsaWaveOutputOnFakeDevice : public ::testing::Test {
protected:
    void SetUp() override { resetFakeAlsaPcm(); }

    void open(PauseBy pauseBy)
    {
        out = std::make_unique<AlsaWaveOutput>("fake", pauseBy);
        out->setClock([this] { return now; });
        // Frame n of the stream holds n, so each frame can be told apart.
        out->onFillBuffer = [](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            for (std::int32_t k = 0; k < count; ++k)
                samples[k] = static_cast<std::int16_t>((call.filledCount * count + k) & 0x7fff);
            return true;
        };
        ASSERT_TRUE(out->beginPlayback({11025, 256})) << out->lastErrorText();
        ASSERT_EQ(device().held.size(), static_cast<std::size_t>(device().ringFrames));
    }

    FakeAlsaPcm& device() { return fakeAlsaPcm(); }

    // Runs the event loop until the device plays and holds `frames` or more.
    bool deviceHolds(std::size_t frames)
    {
        return runUntil([&] { return device().state == SND_PCM_STATE_RUNNING && device().held.size() >= frames; },
                        3000);
    }

    // The device plays buffer by buffer, in time, and the stream refills it.
    void playOn(int buffers)
    {
        for (int k = 0; k < buffers; ++k) {
            const std::size_t held = device().held.size();
            device().play(256);
            now += 23ms;
            ASSERT_TRUE(deviceHolds(held)) << "after buffer " << k;
        }
    }

    // Frames heard out of order: -1 where every frame was heard once, in order.
    long firstOutOfOrder() const
    {
        const auto& heard = fakeAlsaPcm().heard;
        for (std::size_t n = 0; n < heard.size(); ++n)
            if (heard[n] != static_cast<std::int16_t>(n & 0x7fff))
                return static_cast<long>(n);
        return -1;
    }

    AlsaWaveOutput::Clock::time_point now = AlsaWaveOutput::Clock::time_point{} + 1h;
    std::unique_ptr<AlsaWaveOutput> out;
};

struct RunDry {
    const char* name;
    PauseBy pauseBy;
    bool foundAtThePause; // else the stream's own wake-up finds it
    bool playedItAll;     // else it says so before it has played what it holds
};

void PrintTo(const RunDry& run, std::ostream* os) { *os << run.name; }

class AlsaWaveOutputRunsDry : public AlsaWaveOutputOnFakeDevice, public ::testing::WithParamInterface<RunDry> {};

// The device runs dry while nobody reads its play position, and the stream
// is paused and resumed: every frame is heard once, in order, whether the
// device played what it held (nothing goes out again) or told it ran dry
// before playing it (what it held goes out again, nothing is lost).
TEST_P(AlsaWaveOutputRunsDry, EveryFrameIsHeardOnce)
{
    const RunDry& run = GetParam();
    open(run.pauseBy);
    if (run.playedItAll) {
        device().runDry();
        now += 100ms; // longer than the 1024 frames last
    } else {
        device().sayDry();
        now += 1ms;
    }
    if (!run.foundAtThePause) {
        ASSERT_TRUE(runUntil([&] { return out->underruns() > 0; }, 3000));
    }
    out->setPaused(true);
    EXPECT_EQ(out->underruns(), 1);
    runFor(10ms);
    out->setPaused(false);
    ASSERT_TRUE(deviceHolds(1024));
    playOn(8);
    EXPECT_EQ(firstOutOfOrder(), -1) << "heard " << device().heard.size() << " frames";
    EXPECT_GE(device().heard.size(), run.playedItAll ? 1024u + 8 * 256 : 8 * 256u);
    EXPECT_EQ(out->underruns(), 1);
    EXPECT_TRUE(out->isActive());
}

INSTANTIATE_TEST_SUITE_P(Alsa, AlsaWaveOutputRunsDry,
                         ::testing::Values(RunDry{"AtThePause_Drop", PauseBy::Drop, true, true},
                                           RunDry{"AtThePause_DevicePause", PauseBy::Device, true, true},
                                           RunDry{"BeforeThePause_Drop", PauseBy::Drop, false, true},
                                           RunDry{"BeforeThePause_DevicePause", PauseBy::Device, false, true},
                                           RunDry{"ToldAtOnce_AtThePause", PauseBy::Drop, true, false},
                                           RunDry{"ToldAtOnce_BeforeThePause", PauseBy::Device, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// After an underrun the stream waits to write again, with a device that
// is not started. Nothing of the device need wake it: a device that ran dry
// just as the stream wrote is left dropped, its descriptor quiet until the
// prepare; a plugin may have no room after its prepare until its server
// asks for data, its descriptor ready all the while. The stream goes on.
struct RestartWait {
    const char* name;
    bool dryAtTheWrite; // else dry before a reading, and no room after the prepare
};

void PrintTo(const RestartWait& wait, std::ostream* os) { *os << wait.name; }

class AlsaWaveOutputRestarts : public AlsaWaveOutputOnFakeDevice,
                               public ::testing::WithParamInterface<RestartWait> {};

TEST_P(AlsaWaveOutputRestarts, StreamGoesOnAfterAnUnderrun)
{
    if (GetParam().dryAtTheWrite) {
        // A ring that ends inside a buffer: the underrun leaves only that
        // buffer's rest to write, and no buffer finished to refill.
        device().ringFrames = 1000;
        open(PauseBy::Device);
        device().play(768);
        device().dryAtNextWrite = true;
    } else {
        open(PauseBy::Device);
        device().roomAfterPrepare = false;
        device().runDry();
    }
    now += 100ms;
    ASSERT_TRUE(runUntil([&] { return out->underruns() > 0; }, 3000));
    runFor(50ms);
    device().giveRoom();
    // Four buffers, less what the device had played of the one it was in.
    ASSERT_TRUE(deviceHolds(3 * 256)) << "the stream stopped after the underrun";
    const std::int32_t filled = out->filledCount();
    playOn(12);
    EXPECT_GE(out->filledCount(), filled + 12);
    EXPECT_EQ(firstOutOfOrder(), -1) << "heard " << device().heard.size() << " frames";
    EXPECT_EQ(out->underruns(), 1);
}

INSTANTIATE_TEST_SUITE_P(Alsa, AlsaWaveOutputRestarts,
                         ::testing::Values(RestartWait{"DryAsItWrites", true}, RestartWait{"NoRoomAfterThePrepare", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tonkel::test
