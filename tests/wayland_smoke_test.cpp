#include "support/event_loop.h"
#include "support/pulse_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/prctl.h>

namespace tonkel::test {
namespace {

void endWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

struct ShownWindow {
    bool mapped;
    QRect frame; // on the screen, decorations included
    QString title;
};

// A headless weston of the test's own, in a private runtime directory. Our
// module in it tells which windows it shows and closes a window as a
// desktop does when its user clicks the close button.
class HeadlessWeston {
public:
    static constexpr const char* Socket = "tonkel-test";

    ~HeadlessWeston()
    {
        if (weston_.state() != QProcess::NotRunning) {
            weston_.terminate();
            if (!weston_.waitForFinished(5000)) {
                weston_.kill();
                weston_.waitForFinished(2000);
            }
        }
    }

    // Empty once weston shows its screen; else why it did not.
    QString start()
    {
        const QString module = QStringLiteral(TONKEL_WESTON_CONTROL_MODULE);
        if (module.isEmpty())
            return QStringLiteral("the weston module for tests was not built (libweston-10-dev was missing "
                                  "when CMake ran; script/bootstrap installs it)");
        QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
        QDir(dir_.path()).mkpath(QStringLiteral("home"));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("TONKEL_WESTON_CONTROL"), controlPath());
        weston_.setProcessEnvironment(env);
        weston_.setChildProcessModifier(endWithParent);
        weston_.setStandardOutputFile(QProcess::nullDevice());
        weston_.setStandardErrorFile(dir_.filePath(QStringLiteral("weston.log")));
        // Without pixman nothing is drawn; --debug lets weston-screenshooter in.
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                       QStringLiteral("--socket=") + QLatin1String(Socket), QStringLiteral("--width=1024"),
                       QStringLiteral("--height=768"), QStringLiteral("--debug"), QStringLiteral("--idle-time=0"),
                       QStringLiteral("--modules=") + module});
        if (!weston_.waitForStarted(5000))
            return QStringLiteral("weston did not start: ") + weston_.errorString();
        const bool up = runUntil(
            [&] {
                return weston_.state() != QProcess::Running ||
                       (QFileInfo::exists(runtimeDir() + QLatin1Char('/') + QLatin1String(Socket)) &&
                        QFileInfo::exists(controlPath()));
            },
            20000);
        if (!up || weston_.state() != QProcess::Running) {
            QFile log(dir_.filePath(QStringLiteral("weston.log")));
            log.open(QIODevice::ReadOnly);
            return QStringLiteral("weston did not come up: ") + QString::fromLocal8Bit(log.readAll().right(1500));
        }
        return {};
    }

    QString runtimeDir() const { return dir_.filePath(QStringLiteral("runtime")); }
    QString homeDir() const { return dir_.filePath(QStringLiteral("home")); }

    // The module's answer to one command; nullopt where it did not answer.
    std::optional<QByteArray> ask(const QByteArray& command)
    {
        QLocalSocket socket;
        socket.connectToServer(controlPath());
        if (!socket.waitForConnected(5000))
            return std::nullopt;
        socket.write(command + '\n');
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer;
    }

    std::vector<ShownWindow> windows()
    {
        std::vector<ShownWindow> result;
        const auto answer = ask("windows");
        if (!answer)
            return result;
        for (const QByteArray& line : answer->split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() < 6)
                continue;
            result.push_back({fields[0] == "1",
                              QRect(fields[3].toInt(), fields[4].toInt(), fields[1].toInt(), fields[2].toInt()),
                              QString::fromUtf8(fields.mid(5).join('\t'))});
        }
        return result;
    }

    // weston-screenshooter takes the whole screen; `frame` of it is saved.
    bool saveScreenshot(const QRect& frame, const QString& file)
    {
        const QString shots = dir_.filePath(QStringLiteral("shots"));
        QDir(dir_.path()).mkpath(QStringLiteral("shots"));
        QProcess shooter;
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(Socket));
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(shots);
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0)
            return false;
        const QStringList taken = QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files);
        if (taken.isEmpty())
            return false;
        const QImage screen(shots + QLatin1Char('/') + taken.first());
        return !screen.isNull() && screen.copy(frame).save(file);
    }

private:
    QString controlPath() const { return dir_.filePath(QStringLiteral("runtime/control")); }

    QTemporaryDir dir_;
    QProcess weston_;
};

const ShownWindow* findWindow(const std::vector<ShownWindow>& windows, const QString& title)
{
    for (const ShownWindow& w : windows) {
        if (w.title == title)
            return &w;
    }
    return nullptr;
}

// The program as a user starts it on a Wayland desktop with a sound server
// running: its window comes up, it says nothing on the terminal, and it
// ends with exit code 0 when the window is closed.
TEST(WaylandSmoke, TheWindowShowsTheProgramSaysNothingAndEndsWhenItIsClosed)
{
    HeadlessWeston weston;
    if (const QString why = weston.start(); !why.isEmpty())
        GTEST_SKIP() << "weston cannot run here: " << why.toStdString();
    // The program opens the sound card at launch; without a server it would
    // show "Audio Out failed" instead of being seen as users see it.
    PulseServer sound;
    ASSERT_TRUE(sound.start()) << sound.error().toStdString();

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), weston.homeDir());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), weston.runtimeDir());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(HeadlessWeston::Socket));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("PULSE_SERVER"), sound.address());
    // A sanitizer build of the program reports by the suite's rules.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QLatin1String(name), qEnvironmentVariable(name));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier(endWithParent);
    program.start(QStringLiteral(TONKEL_EXECUTABLE), QStringList());
    ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();

    // Shown: weston maps a window titled "Tonkel" with content of its size.
    std::vector<ShownWindow> windows;
    const bool shown = runUntil(
        [&] {
            windows = weston.windows();
            const ShownWindow* main = findWindow(windows, QStringLiteral("Tonkel"));
            return (main && main->mapped) || program.state() != QProcess::Running;
        },
        30000);
    ASSERT_TRUE(shown) << "no window titled Tonkel was mapped";
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended on its own";
    const ShownWindow* main = findWindow(windows, QStringLiteral("Tonkel"));
    ASSERT_NE(main, nullptr);
    EXPECT_GT(main->frame.width(), 200);
    EXPECT_GT(main->frame.height(), 250);
    // The main window alone: no message box about the sound card.
    EXPECT_EQ(windows.size(), 1u) << "another window: " << windows.back().title.toStdString();

    if (qEnvironmentVariableIsSet("TONKEL_WAYLAND_SCREENSHOT")) {
        const QString file = qEnvironmentVariable("TONKEL_WAYLAND_SCREENSHOT");
        EXPECT_TRUE(weston.saveScreenshot(main->frame, file)) << "no screenshot in " << file.toStdString();
    }

    EXPECT_EQ(weston.ask("close Tonkel"), std::optional<QByteArray>("closed 1\n"));
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end when its window was closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

} // namespace
} // namespace tonkel::test
