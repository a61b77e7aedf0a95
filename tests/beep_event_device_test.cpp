#include "platform/linux/linux_beeper.h"
#include "platform/linux/pc_speaker_event_device.h"
#include "platform/linux/speaker_tone_probe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tonkel {
namespace {

namespace fs = std::filesystem;

using Identity = std::pair<dev_t, ino_t>;

Identity identityOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        ADD_FAILURE() << "stat " << path << ": " << std::strerror(errno);
    return {st.st_dev, st.st_ino};
}

// Stands in for EVIOCGBIT: the files it was told of are speakers, whatever
// name they are reached by.
class KnownSpeakersProbe final : public SpeakerToneProbe {
public:
    explicit KnownSpeakersProbe(std::set<Identity> speakers) : speakers_(std::move(speakers)) {}
    bool reportsTone(int fd) const override
    {
        struct stat st {};
        return fstat(fd, &st) == 0 && speakers_.count({st.st_dev, st.st_ino}) > 0;
    }

private:
    std::set<Identity> speakers_;
};

// A terminal pair that takes the place of the speaker, so what the program
// writes to "the speaker" can be read back from the other side. A device
// node of a terminal pair cannot be copied elsewhere, but one of /dev/tty
// can, and in a process whose controlling terminal this is it leads here.
class PtyDevice {
public:
    PtyDevice()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            ADD_FAILURE() << "no pseudo terminal: " << std::strerror(errno);
            return;
        }
        char name[128];
        ptsname_r(master_, name, sizeof name);
        slaveName_ = name;
        // Held open so the master never sees the other side vanish, and set
        // raw so the events pass byte for byte.
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyDevice()
    {
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }
    // Forks a child that runs `body` with this terminal as its controlling
    // terminal, so that /dev/tty, the node the fake speaker is made of,
    // leads there; the child ends when `body` returns.
    pid_t forkWithTerminal(const std::function<void()>& body) const
    {
        const pid_t child = fork();
        if (child != 0)
            return child;
        const int terminal = setsid() < 0 ? -1 : open(slaveName_.c_str(), O_RDWR);
        if (terminal < 0)
            _exit(2);
        body();
        _exit(0);
    }

    // The events written so far; waits (up to a guard that only keeps a
    // broken test from hanging) until there are at least `atLeast`.
    std::vector<input_event> events(std::size_t atLeast = 0)
    {
        for (int waited = 0;; waited += 50) {
            char buffer[4096];
            ssize_t n;
            while ((n = read(master_, buffer, sizeof buffer)) > 0)
                bytes_.append(buffer, static_cast<std::size_t>(n));
            if (bytes_.size() / sizeof(input_event) >= atLeast || waited >= 20000)
                break;
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, 50);
        }
        std::vector<input_event> list(bytes_.size() / sizeof(input_event));
        std::memcpy(list.data(), bytes_.data(), list.size() * sizeof(input_event));
        return list;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
    std::string bytes_;
};

std::vector<std::int32_t> toneValues(const std::vector<input_event>& events)
{
    std::vector<std::int32_t> values;
    for (const input_event& e : events) {
        EXPECT_EQ(e.type, EV_SND);
        EXPECT_EQ(e.code, SND_TONE);
        values.push_back(e.value);
    }
    return values;
}

enum class Kind {
    NullDevice,      // a character device that takes every write
    FullDevice,      // a character device that refuses every write
    Terminal,        // /dev/tty: the controlling terminal, where writes can be read back
    DriverlessDevice, // a character device node no driver answers: cannot be opened
    RegularFile,
    SymlinkToNull,   // a link to /dev/null; a speaker if it were followed
    Fifo,
};

bool needsDeviceNode(Kind kind)
{
    return kind == Kind::NullDevice || kind == Kind::FullDevice || kind == Kind::Terminal ||
           kind == Kind::DriverlessDevice;
}

struct Entry {
    const char* name;
    Kind kind;
    bool speaker;
};

// A directory standing in for /dev/input.
class FakeInputDirectory {
public:
    FakeInputDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "tonkel-input-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~FakeInputDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

    // False when this process may not make device nodes.
    bool add(const Entry& entry, mode_t mode = 0666)
    {
        const std::string path = at(entry.name);
        switch (entry.kind) {
        case Kind::NullDevice: return node(path, makedev(1, 3), mode);
        case Kind::FullDevice: return node(path, makedev(1, 7), mode);
        case Kind::Terminal: return node(path, makedev(5, 0), mode);
        // Major 60 is kept for local use and no driver of this kernel takes it.
        case Kind::DriverlessDevice: return node(path, makedev(60, 0), mode);
        case Kind::RegularFile: return close(open(path.c_str(), O_CREAT | O_WRONLY, 0666)) == 0;
        case Kind::SymlinkToNull: return symlink("/dev/null", path.c_str()) == 0;
        case Kind::Fifo: return mkfifo(path.c_str(), 0666) == 0;
        }
        return false;
    }

    // Identity the probe sees for the entry: a link's target, as if followed.
    Identity identity(const Entry& entry) const { return identityOf(at(entry.name)); }

private:
    static bool node(const std::string& path, dev_t device, mode_t mode)
    {
        if (mknod(path.c_str(), S_IFCHR | mode, device) != 0)
            return false;
        return chmod(path.c_str(), mode) == 0;
    }

    std::string path_;
};

bool canMakeDeviceNodes()
{
    FakeInputDirectory dir;
    return mknod(dir.at("probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

class RecordingOutput final : public BeepOutput {
public:
    struct Call {
        std::uint32_t frequency;
        std::uint32_t duration;
        bool operator==(const Call&) const = default;
    };
    bool sound(std::uint32_t frequencyHz, std::uint32_t durationMs) override
    {
        calls.push_back({frequencyHz, durationMs});
        return true;
    }
    std::vector<Call> calls;
};

struct SelectionCase {
    const char* name;
    std::vector<Entry> entries;
    const char* chosen; // entry taken at the first tone, "" for none
    bool takesTheTone;  // the chosen device takes the tones; else the next output does
};

const SelectionCase selectionCases[] = {
    {"SpeakerAmongOtherDevices",
     {{"event0", Kind::NullDevice, false}, {"event1", Kind::NullDevice, true},
      {"event2", Kind::FullDevice, false}},
     "event1", true},
    {"NoDeviceReportsTone",
     {{"event0", Kind::NullDevice, false}, {"event1", Kind::FullDevice, false}}, "", false},
    {"SpeakerThatCannotBeOpenedIsPassedOver",
     {{"event0", Kind::DriverlessDevice, true}, {"event1", Kind::NullDevice, true}}, "event1", true},
    {"LowestEventNumberFirst",
     {{"event10", Kind::FullDevice, true}, {"event9", Kind::NullDevice, true}}, "event9", true},
    {"OnlyEventDevicesAreLookedAt",
     {{"mouse0", Kind::NullDevice, true}, {"event", Kind::NullDevice, true},
      {"event1a", Kind::NullDevice, true}, {"xevent2", Kind::NullDevice, true}},
     "", false},
    {"SpeakerThatRefusesTheToneGivesWay", {{"event0", Kind::FullDevice, true}}, "event0", false},
    {"NothingButCharacterDevicesIsTaken",
     {{"event0", Kind::RegularFile, true}, {"event1", Kind::SymlinkToNull, true},
      {"event2", Kind::Fifo, true}},
     "", false},
    {"EmptyDirectory", {}, "", false},
};

class EventDeviceSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(EventDeviceSelectionTest, ToneGoesToTheSpeakerDeviceOrToTheNextOutput)
{
    const SelectionCase& c = GetParam();
    for (const Entry& e : c.entries) {
        if (needsDeviceNode(e.kind) && !canMakeDeviceNodes())
            GTEST_SKIP() << "making device nodes needs CAP_MKNOD";
    }
    FakeInputDirectory dir;
    std::set<Identity> speakers;
    for (const Entry& e : c.entries) {
        ASSERT_TRUE(dir.add(e)) << e.name << ": " << std::strerror(errno);
        if (e.speaker)
            speakers.insert(dir.identity(e));
    }

    std::vector<std::uint32_t> waits;
    auto device = std::make_unique<PcSpeakerEventDevice>(
        dir.path(), std::make_unique<KnownSpeakersProbe>(speakers),
        [&](std::uint32_t ms) { waits.push_back(ms); });
    PcSpeakerEventDevice& speaker = *device;
    auto next = std::make_unique<RecordingOutput>();
    RecordingOutput& nextOutput = *next;
    std::vector<std::unique_ptr<BeepOutput>> outputs;
    outputs.push_back(std::move(device));
    outputs.push_back(std::move(next));
    LinuxBeeper beeper(std::move(outputs));

    EXPECT_EQ(speaker.chosenDevice(), c.chosen);
    beeper.beep(800, 125);
    beeper.beep(20000, 250);

    if (c.takesTheTone) {
        EXPECT_EQ(waits, (std::vector<std::uint32_t>{125, 250}));
        EXPECT_TRUE(nextOutput.calls.empty());
        EXPECT_EQ(speaker.chosenDevice(), c.chosen);
    } else {
        EXPECT_TRUE(waits.empty());
        EXPECT_EQ(nextOutput.calls,
                  (std::vector<RecordingOutput::Call>{{800, 125}, {20000, 250}}));
        EXPECT_EQ(speaker.chosenDevice(), "") << "a device that failed is given up";
    }
}

INSTANTIATE_TEST_SUITE_P(Directories, EventDeviceSelectionTest,
                         ::testing::ValuesIn(selectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventDeviceSelection, MissingDirectoryMeansNoSpeaker)
{
    FakeInputDirectory dir;
    PcSpeakerEventDevice device(dir.at("absent"),
                                std::make_unique<KnownSpeakersProbe>(std::set<Identity>{}),
                                [](std::uint32_t) { ADD_FAILURE() << "nothing to wait for"; });
    EXPECT_FALSE(device.sound(800, 125));
}

// Reads a child's answer from a pipe and waits for it to end.
std::string answerOf(pid_t child, int readEnd, int* status)
{
    std::string answer;
    char buffer[64];
    ssize_t n;
    while ((n = read(readEnd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(n));
    close(readEnd);
    waitpid(child, status, 0);
    return answer;
}

TEST(EventDeviceSelection, ASpeakerTheUserMayNotWriteIsPassedOver)
{
    if (!canMakeDeviceNodes() || geteuid() != 0)
        GTEST_SKIP() << "needs root to make device nodes and to become another user";
    FakeInputDirectory dir;
    chmod(dir.path().c_str(), 0755);
    const Entry rootOnly{"event0", Kind::NullDevice, true};
    const Entry everyone{"event1", Kind::NullDevice, true};
    ASSERT_TRUE(dir.add(rootOnly, 0600));
    ASSERT_TRUE(dir.add(everyone, 0666));
    const std::set<Identity> speakers{dir.identity(rootOnly), dir.identity(everyone)};

    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answer[0]);
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        PcSpeakerEventDevice device(dir.path(), std::make_unique<KnownSpeakersProbe>(speakers),
                                    [](std::uint32_t) {});
        const std::string chosen = device.chosenDevice();
        const bool sent = write(answer[1], chosen.data(), chosen.size()) ==
                          static_cast<ssize_t>(chosen.size());
        _exit(sent ? 0 : 3);
    }
    close(answer[1]);
    int status = 0;
    const std::string chosen = answerOf(child, answer[0], &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(chosen, "event1");
}

// A fake input directory whose only entry, event0, leads to the terminal
// pair in a child made by forkWithTerminal().
class TerminalSpeakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!canMakeDeviceNodes())
            GTEST_SKIP() << "making device nodes needs CAP_MKNOD";
        ASSERT_TRUE(dir.add(entry));
    }
    std::unique_ptr<PcSpeakerEventDevice> makeDevice(BeepWait wait) const
    {
        return std::make_unique<PcSpeakerEventDevice>(
            dir.path(), std::make_unique<KnownSpeakersProbe>(std::set<Identity>{dir.identity(entry)}),
            std::move(wait));
    }

    const Entry entry{"event0", Kind::Terminal, true};
    PtyDevice pty;
    FakeInputDirectory dir;
};

TEST_F(TerminalSpeakerTest, EachToneIsSwitchedOnThenOff)
{
    const pid_t child = pty.forkWithTerminal([&] {
        auto device = makeDevice([](std::uint32_t) {});
        if (device->chosenDevice() != "event0")
            _exit(3);
        device->sound(800, 125);
        device->sound(20000, 250);
        device->sound(40000, 125);
    });
    ASSERT_GE(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The kernel itself silences what it cannot sound, so the value goes as it is.
    EXPECT_EQ(toneValues(pty.events(6)), (std::vector<std::int32_t>{800, 0, 20000, 0, 40000, 0}));
}

struct SignalCase {
    const char* name;
    int signal;
    std::int32_t lastTone; // what the speaker is left with
};

class EventDeviceSignalTest : public TerminalSpeakerTest,
                              public ::testing::WithParamInterface<SignalCase> {};

// A process that is ended in the middle of a tone. The last event written
// to the terminal standing in for the speaker is what the speaker would go
// on sounding after the process has gone.
TEST_P(EventDeviceSignalTest, ASignalThatEndsTheProgramLeavesTheSpeakerSilent)
{
    const SignalCase& c = GetParam();
    struct sigaction current {};
    sigaction(c.signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        GTEST_SKIP() << "the signal is ignored here, so it cannot end the program";

    const pid_t child = pty.forkWithTerminal([&] {
        auto device = makeDevice(waitMilliseconds);
        device->sound(1000, 60000);
    });
    ASSERT_GE(child, 0);
    const std::vector<input_event> started = pty.events(1);
    if (started.empty())
        kill(child, SIGKILL);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front().value, 1000);

    kill(child, c.signal);
    int status = 0;
    waitpid(child, &status, 0);

    ASSERT_TRUE(WIFSIGNALED(status)) << "ended by its signal, not by finishing the tone";
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const std::vector<std::int32_t> tones = toneValues(pty.events(c.lastTone == 0 ? 2 : 1));
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.back(), c.lastTone);
    EXPECT_LE(tones.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EventDeviceSignalTest,
    ::testing::Values(SignalCase{"SIGTERM", SIGTERM, 0}, SignalCase{"SIGINT", SIGINT, 0},
                      SignalCase{"SIGHUP", SIGHUP, 0},
                      // Nothing can catch SIGKILL: the tone stays on. It shows
                      // this test would see a tone left sounding.
                      SignalCase{"SIGKILLCannotBeCaught", SIGKILL, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EvdevToneProbe, DevicesThatAreNotInputDevicesReportNoTone)
{
    for (const char* path : {"/dev/null", "/dev/zero"}) {
        const int fd = open(path, O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path;
        EXPECT_FALSE(EvdevToneProbe().reportsTone(fd)) << path;
        close(fd);
    }
}

} // namespace
} // namespace tonkel
