#include "platform/alsa/alsa_wave_output.h"
#include "doubles/virtual_wave_output.h"
#include "doubles/virtual_clock.h"
#include "support/pulse_server.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

// The wave-output contract holds for the virtual device on the virtual
// clock and for ALSA in real time, into a PulseAudio server of the test's own.
struct VirtualDevice {
    static constexpr const char* Name = "virtual";
    VirtualDevice() { out.setNoticeDelay(3ms); }
    VirtualClock clock;
    VirtualWaveOutput out{clock};
    bool ready(std::string&) { return true; }
    void run(std::chrono::milliseconds ms) { clock.advance(ms); }
};

struct AlsaDevice {
    PulseServer server;
    AlsaWaveOutput out;
    bool ready(std::string& why)
    {
        if (server.start())
            return true;
        why = server.error().toStdString();
        return false;
    }
    void run(std::chrono::milliseconds ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

constexpr WaveFormat Format{11025, 256};

struct Call {
    const std::int16_t* buffer;
    std::int32_t filled;
    std::int32_t pending;
    bool paused;        // the stream was paused at the call
    bool insideSwitch;  // the call came from inside setPaused
};

template <typename Device>
class WaveOutputContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(device.ready(why)) << why;
        out().onFillBuffer = [this](const FillCall& call, std::int16_t* samples, std::int32_t& count) {
            // What the call is told is what the component shows meanwhile.
            EXPECT_EQ(call.filledCount, out().filledCount());
            EXPECT_EQ(call.pendingCount, out().pendingCount());
            EXPECT_EQ(call.frameRate, 11025);
            EXPECT_EQ(count, 256);
            calls.push_back({samples, call.filledCount, call.pendingCount, out().isPaused(), switching});
            std::fill(samples, samples + count, std::int16_t{0});
            return answer ? answer(calls.size() - 1) : true;
        };
    }

    WaveOutput& out() { return device.out; }
    void run(std::chrono::milliseconds ms) { device.run(ms); }
    void setPaused(bool paused)
    {
        switching = true;
        out().setPaused(paused);
        switching = false;
    }

    Device device;
    std::vector<Call> calls;
    std::function<bool(std::size_t call)> answer;
    bool switching = false;
};

using Devices = ::testing::Types<VirtualDevice, AlsaDevice>;
class DeviceNames {
public:
    template <typename T>
    static std::string GetName(int) { return std::is_same_v<T, VirtualDevice> ? "Virtual" : "Alsa"; }
};
TYPED_TEST_SUITE(WaveOutputContract, Devices, DeviceNames);

TYPED_TEST(WaveOutputContract, FillsEveryBufferInOrderThenRefillsEachAsItFinishes)
{
    ASSERT_TRUE(this->out().beginPlayback(Format)) << this->out().lastErrorText();
    ASSERT_EQ(this->calls.size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(this->calls[i].filled, i);
        EXPECT_EQ(this->calls[i].pending, i);
        for (std::int32_t j = 0; j < i; ++j)
            EXPECT_NE(this->calls[i].buffer, this->calls[j].buffer);
    }
    EXPECT_EQ(this->out().filledCount(), 4);
    EXPECT_EQ(this->out().pendingCount(), 4);

    this->run(500ms);
    // About 21 buffers in half a second; the real device may lag a little.
    ASSERT_GE(this->calls.size(), 16u);
    EXPECT_LE(this->calls.size(), 4u + 23u);
    for (std::size_t j = 4; j < this->calls.size(); ++j) {
        EXPECT_EQ(this->calls[j].buffer, this->calls[j % 4].buffer) << "call " << j;
        EXPECT_EQ(this->calls[j].filled, static_cast<std::int32_t>(j));
        EXPECT_EQ(this->calls[j].pending, 3) << "call " << j;
    }
}

// isPaused at many points of the buffer cycle: no fill comes while paused,
// none from inside the switch itself, and the buffers go on in their cycle.
TYPED_TEST(WaveOutputContract, NoFillWhilePausedAndResumeGoesOnInTheSameCycle)
{
    ASSERT_TRUE(this->out().beginPlayback(Format));
    this->run(200ms);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        this->run(std::chrono::milliseconds(40 + 7 * round));
        this->setPaused(true);
        EXPECT_TRUE(this->out().isPaused());
        const std::size_t atPause = this->calls.size();
        this->run(150ms);
        EXPECT_EQ(this->calls.size(), atPause) << "a fill while paused";
        EXPECT_GE(this->out().pendingCount(), 2) << "queued buffers stay queued";
        this->setPaused(false);
    }
    this->run(300ms);
    ASSERT_GT(this->calls.size(), 4u + 8u * 3u);
    for (std::size_t j = 4; j < this->calls.size(); ++j) {
        SCOPED_TRACE(testing::Message() << "call " << j);
        EXPECT_FALSE(this->calls[j].paused);
        EXPECT_FALSE(this->calls[j].insideSwitch);
        EXPECT_EQ(this->calls[j].buffer, this->calls[j % 4].buffer);
        EXPECT_EQ(this->calls[j].filled, static_cast<std::int32_t>(j));
    }
}

TYPED_TEST(WaveOutputContract, PausedBeforeTheStartFillsButDoesNotPlay)
{
    this->setPaused(true);
    ASSERT_TRUE(this->out().beginPlayback(Format));
    EXPECT_EQ(this->calls.size(), 4u);
    this->run(300ms);
    EXPECT_EQ(this->calls.size(), 4u);
    this->setPaused(false);
    this->run(300ms);
    EXPECT_GT(this->calls.size(), 10u);
}

TYPED_TEST(WaveOutputContract, ABufferAnsweredFalseIsLeftOutOfTheCycle)
{
    // The refill of the second buffer is refused; the other three go on.
    this->answer = [](std::size_t call) { return call != 5; };
    ASSERT_TRUE(this->out().beginPlayback(Format));
    this->run(500ms);
    ASSERT_GT(this->calls.size(), 12u);
    const std::int16_t* refused = this->calls[5].buffer;
    EXPECT_EQ(refused, this->calls[1].buffer);
    for (std::size_t j = 6; j < this->calls.size(); ++j) {
        EXPECT_NE(this->calls[j].buffer, refused) << "call " << j;
        EXPECT_EQ(this->calls[j].pending, 2) << "call " << j;
    }
    EXPECT_EQ(this->out().filledCount(), static_cast<std::int32_t>(this->calls.size()) - 1);
}

TYPED_TEST(WaveOutputContract, ReportsItsOwnFailures)
{
    this->answer = [](std::size_t) { return false; };
    EXPECT_FALSE(this->out().beginPlayback(Format));
    EXPECT_EQ(this->out().lastErrorText(), "There must be at least one filled buffer");
    EXPECT_FALSE(this->out().isActive());
    EXPECT_EQ(this->calls.size(), 1u);

    // The device was given back and opens again.
    this->answer = nullptr;
    ASSERT_TRUE(this->out().beginPlayback(Format)) << this->out().lastErrorText();
    EXPECT_FALSE(this->out().beginPlayback(Format));
    EXPECT_EQ(this->out().lastErrorText(), "Wave output device is already open");
    EXPECT_TRUE(this->out().isActive());
    const std::size_t before = this->calls.size();
    this->run(200ms);
    EXPECT_GT(this->calls.size(), before) << "the open stream plays on";
}

// The device had played a buffer to its end, but its notice was still on
// the way when the pause came: the buffer is filled after the resume, from
// the event loop, with what the owner plays then, and is heard after the
// buffers that stayed queued.
TEST(VirtualWaveOutput, ABufferPlayedJustBeforeThePauseIsFilledAfterTheResume)
{
    VirtualClock clock;
    VirtualWaveOutput out(clock);
    out.setNoticeDelay(5ms);
    std::int16_t level = 100;
    std::vector<std::int16_t> filledWith;
    out.onFillBuffer = [&](const FillCall&, std::int16_t* samples, std::int32_t& count) {
        std::fill(samples, samples + count, level);
        filledWith.push_back(level);
        return true;
    };
    ASSERT_TRUE(out.beginPlayback(Format));
    // Buffer 10 ends 10 * 256 / 11025 s after the start, 232.2 ms.
    const Microseconds end10((10LL * 256 * 1'000'000 + 11024) / 11025);
    clock.advanceTo(end10 + 2ms);
    ASSERT_EQ(out.filledCount(), 4 + 9);
    level = 200;
    out.setPaused(true);
    clock.advance(300ms);
    EXPECT_EQ(out.filledCount(), 4 + 9) << "filled while paused";
    EXPECT_EQ(out.pendingCount(), 3);

    level = 300;
    out.setPaused(false);
    EXPECT_EQ(out.filledCount(), 4 + 9) << "filled inside the switch";
    clock.runDue();
    ASSERT_EQ(out.filledCount(), 4 + 10);
    EXPECT_EQ(filledWith.back(), 300);
    EXPECT_EQ(out.pendingCount(), 4);
    clock.advance(200ms);
    EXPECT_EQ(std::count(filledWith.begin(), filledWith.end(), 200), 0);

    // Heard: buffer 10 played to its end before the pause, then the rest of
    // buffer 11 and buffers 12 and 13, filled at 100, then, without a gap,
    // buffer 14 at 300.
    const auto& heard = out.heard();
    ASSERT_GE(heard.size(), 14u * 256u);
    for (std::size_t k = 0; k < 13 * 256; ++k)
        ASSERT_EQ(heard[k].sample, 100) << "frame " << k;
    for (std::size_t k = 13 * 256; k < 14 * 256; ++k)
        ASSERT_EQ(heard[k].sample, 300) << "frame " << k;
    EXPECT_LE(heard[13 * 256].at - heard[13 * 256 - 1].at, 100us);
}

} // namespace
} // namespace tonkel::test
