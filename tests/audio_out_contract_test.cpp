/*
 * Runs one set of typed tests against two wave-output devices, one driven by a virtual clock and
 * one playing through ALSA in real time. Each device struct supplies ready() and run(), so the
 * test bodies need not know how time passes. The fixture sets the format and installs a fill
 * callback that logs the buffer and the queue counts, then lets the test accept or refuse it. The
 * tests start playback, let time pass and check the log for order, reuse of buffers and queue
 * depth.
 */
#include "platform/audio/alsa_audio_out.h"
#include "platform/audio/virtual_audio_out.h"
#include "platform/toolkit/virtual_clock.h"
#include "support/pulse_server.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

// The wave-output contract holds for the virtual device on the virtual
// clock and for ALSA in real time, into a PulseAudio server of the test's own.
struct VirtualDevice {
    static constexpr const char* Name = "virtual";
    // Declared before the output, which is constructed from it and must be destroyed first.
    VirtualClock clock;
    VirtualAudioOut out{clock};
    bool ready(std::string&) { return true; }
    void run(std::chrono::milliseconds ms) { clock.advance(ms); }
};

struct AlsaDevice {
    // Members are destroyed in reverse order, so the output goes away while the server still
    // exists.
    PulseServer server;
    AlsaAudioOut out;
    bool ready(std::string& why)
    {
        if (server.start())
            return true;
        why = server.error().toStdString();
        return false;
    }
    void run(std::chrono::milliseconds ms)
    {
        // Real time passes inside a running event loop, so Qt events are still handled during the
        // wait.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// The counts are read inside the callback, so they leave out the buffer being filled.
struct Call {
    const std::uint8_t* buffer;
    std::int32_t filled;
    std::int32_t pending;
};

template <typename Device>
class AudioOutContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // A fatal failure here makes gtest skip the test body, so no test runs without its server.
        ASSERT_TRUE(device.ready(why)) << why;
        // At two bytes a frame, 512 bytes are 256 frames, or about 23.2 ms at 11025 frames a
        // second.
        out().BufferSize = 512;
        out().FrameRate = 11025;
        out().OnFillBuffer = [this](std::uint8_t* buffer, std::int32_t& size) {
            calls.push_back({buffer, out().FilledCount(), out().PendingCount()});
            std::fill(buffer, buffer + size, std::uint8_t{0});
            // The call is already logged, so size() - 1 is its own index, counted from 0.
            return answer ? answer(calls.size() - 1) : true;
        };
    }

    TAudioOut& out() { return device.out; }
    void run(std::chrono::milliseconds ms) { device.run(ms); }

    Device device;
    std::vector<Call> calls;
    // Left empty, it accepts every buffer.
    std::function<bool(std::size_t call)> answer;
};

using Devices = ::testing::Types<VirtualDevice, AlsaDevice>;
class DeviceNames {
public:
    template <typename T>
    static std::string GetName(int) { return std::is_same_v<T, VirtualDevice> ? "Virtual" : "Alsa"; }
};
TYPED_TEST_SUITE(AudioOutContract, Devices, DeviceNames);

TYPED_TEST(AudioOutContract, FillsEveryBufferInOrderThenRefillsEachAsItFinishes)
{
    ASSERT_TRUE(this->out().BeginPlayback()) << this->out().LastErrorText().toStdString();
    // The first four fills happen inside BeginPlayback, before run() lets time pass.
    ASSERT_EQ(this->calls.size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(this->calls[i].filled, i);
        EXPECT_EQ(this->calls[i].pending, i);
        for (std::int32_t j = 0; j < i; ++j)
            EXPECT_NE(this->calls[i].buffer, this->calls[j].buffer);
    }
    EXPECT_EQ(this->out().FilledCount(), 4);
    EXPECT_EQ(this->out().PendingCount(), 4);

    this->run(500ms);
    // About 21 buffers in half a second; the real device may lag a little.
    ASSERT_GE(this->calls.size(), 16u);
    EXPECT_LE(this->calls.size(), 4u + 23u);
    for (std::size_t j = 4; j < this->calls.size(); ++j) {
        // Four buffers take turns: call 9, for example, must reuse the buffer of call 1.
        EXPECT_EQ(this->calls[j].buffer, this->calls[j % 4].buffer) << "call " << j;
        EXPECT_EQ(this->calls[j].filled, static_cast<std::int32_t>(j));
        // The finished buffer has left the queue while it is refilled, so three of the four
        // remain.
        EXPECT_EQ(this->calls[j].pending, 3) << "call " << j;
    }
}

TYPED_TEST(AudioOutContract, PauseStopsTheRefillsAndResumeGoesOnInTheSameCycle)
{
    ASSERT_TRUE(this->out().BeginPlayback());
    this->run(300ms);
    this->out().setPaused(true);
    EXPECT_TRUE(this->out().Paused());
    // Only a buffer whose end the device had reported may still come.
    this->run(50ms);
    const std::size_t atPause = this->calls.size();
    this->run(300ms);
    EXPECT_EQ(this->calls.size(), atPause);
    EXPECT_GE(this->out().PendingCount(), 3) << "queued buffers stay queued";

    this->out().setPaused(false);
    this->run(300ms);
    // 300 ms is worth about 12 buffers, so more than 8 leaves room for a slow device.
    ASSERT_GT(this->calls.size(), atPause + 8);
    for (std::size_t j = 4; j < this->calls.size(); ++j)
        EXPECT_EQ(this->calls[j].buffer, this->calls[j % 4].buffer) << "call " << j;
}

TYPED_TEST(AudioOutContract, PausedBeforeTheStartFillsButDoesNotPlay)
{
    this->out().setPaused(true);
    ASSERT_TRUE(this->out().BeginPlayback());
    EXPECT_EQ(this->calls.size(), 4u);
    this->run(300ms);
    EXPECT_EQ(this->calls.size(), 4u);
    this->out().setPaused(false);
    this->run(300ms);
    EXPECT_GT(this->calls.size(), 10u);
}

TYPED_TEST(AudioOutContract, ABufferAnsweredFalseIsLeftOutOfTheCycle)
{
    // The refill of the second buffer is refused; the other three go on.
    this->answer = [](std::size_t call) { return call != 5; };
    // Calls 0 to 3 are the first fills and call 4 refills the first buffer, so call 5 is the
    // second buffer's refill.
    ASSERT_TRUE(this->out().BeginPlayback());
    this->run(500ms);
    ASSERT_GT(this->calls.size(), 12u);
    const std::uint8_t* refused = this->calls[5].buffer;
    EXPECT_EQ(refused, this->calls[1].buffer);
    for (std::size_t j = 6; j < this->calls.size(); ++j) {
        EXPECT_NE(this->calls[j].buffer, refused) << "call " << j;
        // With three buffers left in the cycle and one being refilled, two are queued.
        EXPECT_EQ(this->calls[j].pending, 2) << "call " << j;
    }
    // The refused call is logged but not counted as filled, hence one less.
    EXPECT_EQ(this->out().FilledCount(), static_cast<std::int32_t>(this->calls.size()) - 1);
}

TYPED_TEST(AudioOutContract, ReportsItsOwnFailures)
{
    this->answer = [](std::size_t) { return false; };
    EXPECT_FALSE(this->out().BeginPlayback());
    EXPECT_EQ(this->out().LastErrorText(), QStringLiteral("There must be at least one filled buffer"));
    EXPECT_FALSE(this->out().Active());
    // The first refusal ends the initial filling; the other buffers are not offered.
    EXPECT_EQ(this->calls.size(), 1u);

    // The device was given back and opens again.
    this->answer = nullptr;
    ASSERT_TRUE(this->out().BeginPlayback()) << this->out().LastErrorText().toStdString();
    EXPECT_FALSE(this->out().BeginPlayback());
    EXPECT_EQ(this->out().LastErrorText(), QStringLiteral("Wave output device is already open"));
    EXPECT_TRUE(this->out().Active());
    // Taken after the rejected second start, so growth from here shows that it left the running
    // stream alone.
    const std::size_t before = this->calls.size();
    this->run(200ms);
    EXPECT_GT(this->calls.size(), before) << "the open stream plays on";
}

} // namespace
} // namespace tonkel::test
