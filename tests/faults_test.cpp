#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/alsa/alsa_wave_output.h"
#include "platform/application.h"
#include "platform/qt/qt_clock.h"
#include "support/event_loop.h"
#include "support/window_fixture.h"
#include "support/sound_server.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>
#include <tuple>

namespace tonkel::test {
namespace {

using namespace std::chrono_literals;

// The whole program as it runs for a user: the real clock, the real ALSA
// stream into a sound server of the test's own, recording doubles only for
// boxes, Beep and ports.
class RunningProgram {
public:
    RunningProgram()
        : form(doubles.services(clock, makeOutput()), doubles.info), ui(form)
    {
    }

    // Plays the pattern `passes` times on the sound card; true once the
    // sequencer has ended the run by itself.
    bool playToTheEnd(int passes)
    {
        ui.passesEntry->setText(QString::number(passes));
        const std::size_t boxes = doubles.dialogs.shown.size();
        ui.startButton->click();
        if (doubles.dialogs.shown.size() != boxes || !form.controller().soundCardPlayer().slotTimer().isEnabled())
            return false;
        return runUntil([&] { return !form.controller().soundCardPlayer().slotTimer().isEnabled(); }, 5000 + passes * 1000);
    }

    // Whether the event loop still answers: a posted event runs.
    bool responsive()
    {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        return runUntil([&] { return ran; }, 5000);
    }

    QtClock clock;
    WindowDoubles doubles;
    WaveOutput* output = nullptr; // owned by the form
    MainWindow form;
    WindowParts ui;

private:
    std::unique_ptr<WaveOutput> makeOutput()
    {
        auto device = std::make_unique<AlsaWaveOutput>();
        output = device.get();
        return device;
    }
};

enum class KilledWhile { Silence, Playing };

class SoundServerKilledTest : public ::testing::TestWithParam<std::tuple<ServerKind, KilledWhile>> {
protected:
    ServerKind serverKind() const { return std::get<0>(GetParam()); }
    KilledWhile killedWhile() const { return std::get<1>(GetParam()); }
};

// The sound server dies without a word (SIGKILL): the stream ends, nothing
// hangs or crashes, and the program goes on playing its runs silently.
TEST_P(SoundServerKilledTest, TheProgramGoesOn)
{
    std::unique_ptr<SoundServer> server;
    TONKEL_START_SERVER(server, SoundServer::create(serverKind()), 0);
    RunningProgram program;
    WaveOutput& out = *program.output;
    ASSERT_TRUE(runUntil([&] { return out.filledCount() >= 8; })) << "the stream did not start";

    if (killedWhile() == KilledWhile::Playing) {
        program.ui.passesEntry->setText("3");
        program.ui.startButton->click();
        ASSERT_TRUE(runUntil([&] { return program.form.controller().pattern().soundingFrequency != 0; }));
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(server->processId()), SIGKILL), 0);

    ASSERT_TRUE(runUntil([&] { return !out.isActive(); })) << "the stream did not notice";
    EXPECT_TRUE(program.responsive());
    if (killedWhile() == KilledWhile::Playing) {
        ASSERT_TRUE(runUntil([&] { return !program.form.controller().soundCardPlayer().slotTimer().isEnabled(); }))
            << "the run did not end";
        EXPECT_EQ(program.form.controller().pattern().passesCounted, 3);
    }
    // Later presses run and end as usual, without sound.
    EXPECT_TRUE(program.playToTheEnd(1));
    EXPECT_EQ(program.form.controller().pattern().passesCounted, 1);
    EXPECT_EQ(program.form.controller().pattern().soundingFrequency, program.form.controller().pattern().slotFrequency[8]);
    EXPECT_TRUE(program.doubles.dialogs.shown.empty());
    EXPECT_TRUE(program.responsive());
}

INSTANTIATE_TEST_SUITE_P(Faults, SoundServerKilledTest,
                         ::testing::Combine(::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                                            ::testing::Values(KilledWhile::Silence, KilledWhile::Playing)),
                         [](const auto& info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == KilledWhile::Silence ? "_DuringSilence"
                                                                                      : "_DuringPlayback");
                         });

// No sound server and no card at launch: the message comes once, and each
// Start runs its sequencer to the end on the real clock.
TEST(NoSoundDeviceTest, OneMessageThenStartsRunSilentlyAndEnd)
{
    // A server address where none listens, so that nothing is started
    // for us either.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonkel/native");
    RunningProgram program;
    ASSERT_TRUE(runUntil([&] { return !program.doubles.dialogs.shown.empty(); }));
    ASSERT_EQ(program.doubles.dialogs.shown.size(), 1u);
    const std::string prefix = "Audio Out failed because: \r";
    EXPECT_TRUE(program.doubles.dialogs.shown[0].text.starts_with(prefix));
    EXPECT_GT(program.doubles.dialogs.shown[0].text.size(), prefix.size());

    EXPECT_TRUE(program.playToTheEnd(1));
    EXPECT_TRUE(program.playToTheEnd(2));
    EXPECT_EQ(program.form.controller().pattern().passesCounted, 2);
    EXPECT_EQ(program.doubles.dialogs.shown.size(), 1u);
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}

} // namespace
} // namespace tonkel::test
