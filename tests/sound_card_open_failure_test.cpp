#include "app/main_window.h"
#include "app/info_dialog.h"
#include "platform/alsa/alsa_wave_output.h"
#include "support/window_fixture.h"
#include "support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace tonkel::test {
namespace {

// Sets an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

struct Failure {
    const char* name;
    // The user's ALSA configuration: where "default" goes.
    const char* asoundrc;
    int error; // what ALSA gives as the reason
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class SoundCardOpenFailureTest : public ::testing::TestWithParam<Failure> {};

// The stream cannot be opened at launch: the one box gives ALSA's reason,
// and nothing is written to the terminal.
TEST_P(SoundCardOpenFailureTest, OneBoxWithTheReasonAndNothingPrinted)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile asoundrc(home.filePath(".asoundrc"));
    ASSERT_TRUE(asoundrc.open(QIODevice::WriteOnly));
    asoundrc.write(GetParam().asoundrc);
    asoundrc.close();
    const ScopedEnv homeEnv("HOME", home.path().toLocal8Bit());
    const ScopedEnv configEnv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    // A server address where none listens.
    const ScopedEnv pulseEnv("PULSE_SERVER", "unix:" + home.filePath("no-server/native").toLocal8Bit());
    // ALSA reads its configuration once per process; make it read ours.
    snd_config_update_free_global();

    WindowFixture window(std::make_unique<AlsaWaveOutput>());
    const snd_lib_error_handler_t handlerBefore = snd_lib_error;

    StderrCapture capture;
    ASSERT_TRUE(capture.capturing());
    window.clock.advance(std::chrono::milliseconds(10)); // the stream-start timer opens the stream
    const QByteArray printed = capture.finish();
    snd_config_update_free_global();

    ASSERT_EQ(window.dialogs.shown.size(), 1u);
    EXPECT_EQ(window.dialogs.shown[0].text,
              "Audio Out failed because: \r" + std::string(std::strerror(GetParam().error)));
    EXPECT_EQ(printed.toStdString(), "");
    // The library speaks again once the stream has been tried.
    EXPECT_EQ(snd_lib_error, handlerBefore);
}

INSTANTIATE_TEST_SUITE_P(
    NoStream, SoundCardOpenFailureTest,
    ::testing::Values(Failure{"SoundServerNotThere",
                              "pcm.!default { type pulse }\nctl.!default { type pulse }\n",
                              ECONNREFUSED},
                      Failure{"NoSuchCard", "pcm.!default \"hw:31\"\n", ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tonkel::test
