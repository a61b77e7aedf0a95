/*
 * Tests the pattern sample generator in process, and the tonkel-render program from outside, as a
 * child judged by its exit code, its standard error, its output and the files it leaves. Typically
 * a test builds arguments, runs the child through render, requires a normal end, and compares the
 * result with idealPattern or with exact message lines. Exit code 0 stands for success, 2 for
 * refused input, 1 for output that cannot be written or played, and 130 for a stop signal. Tests
 * that write files use a temporary folder of their own, so its listing shows anything left behind.
 */
#include "soundcard/pattern_samples.h"
#include "support/child_run.h"
#include "support/ideal_pattern.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tonkel::test {
namespace {

const QString Render = QStringLiteral(TONKEL_RENDER_EXECUTABLE);

ChildRun render(const QStringList& arguments, const ChildOptions& options = {})
{
    return runChild(Render, arguments, options);
}

// opened tells a file that libsndfile could not read from one that holds no samples; in both cases
// samples is empty.
struct WavContents {
    bool opened = false;
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

WavContents readWav(const QString& path)
{
    WavContents wav;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &wav.info);
    if (!file)
        return wav;
    wav.opened = true;
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames));
    // sf_read_short counts single samples, not frames, so asking for info.frames reads the whole
    // file only if it is mono, which the caller checks through info.channels. The second resize
    // cuts the vector to what was really read, so a truncated file shows as a shorter run and not
    // as trailing zeros.
    wav.samples.resize(static_cast<std::size_t>(sf_read_short(file, wav.samples.data(), wav.info.frames)));
    sf_close(file);
    return wav;
}

// A file that cannot be opened gives the same empty array as an empty one, so a caller has to
// compare with contents known not to be empty, or check the size first.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where two runs of samples first differ, or -1.
std::int64_t firstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<std::int64_t>(i);
    }
    // With no difference in the common part, the shorter length is the answer: runs of 3 and 5
    // samples that agree on the first 3 give 3. Only runs of equal length can give -1.
    return a.size() == b.size() ? -1 : static_cast<std::int64_t>(n);
}

// --- The ideal samples, made in pieces -----------------------------------

// However the output is cut into pieces, the samples are the same, and a
// piece that crosses a slot's edge changes frequency at the right sample.
TEST(PatternSamplesTest, PiecesOfAnySizeGiveTheSameSamples)
{
    SlotArray<std::int32_t> slotTable;
    const std::array<std::int32_t, 8> table = {0, 800, 1010, 0, 1200, 1200, 5490, 150};
    // SlotArray is indexed from 1 to 8, the std::array from 0 to 7.
    for (int i = 1; i <= 8; ++i)
        slotTable[i] = table[static_cast<std::size_t>(i - 1)];
    const auto ideal = idealPattern(table, 3);
    // A slot is 11025 / 8 = 1378.125 samples long, so 1378 and 1379 lie just on either side of a
    // slot's length and drift against the edges from piece to piece. 40000 is more than the 33075
    // samples of three passes, so everything comes in one piece.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1378}, std::size_t{1379},
                                    std::size_t{4096}, std::size_t{40000}}) {
        PatternSamples samples(slotTable, 3);
        EXPECT_EQ(samples.total(), 3 * 11025);
        std::vector<std::int16_t> made;
        std::vector<std::int16_t> buffer(piece);
        // next returns 0 once all samples are made, which ends the loop. The last piece may be
        // short, so only n samples of the buffer are taken: with pieces of 4096, eight full ones
        // make 32768 and the ninth brings the other 307.
        while (const std::size_t n = samples.next(buffer.data(), buffer.size()))
            made.insert(made.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(firstDifference(made, ideal), -1) << "pieces of " << piece;
        EXPECT_EQ(samples.remaining(), 0);
        EXPECT_EQ(samples.passesDone(), 3);
    }
}

// --- The WAV file ----------------------------------------------------------

struct WavCase {
    const char* name;
    QStringList arguments;
    // The frequency expected in each of the eight slots, 0 for a rest. It is written out by hand
    // and not worked out from arguments, so that a wrong reading of the command line shows up as
    // different samples.
    std::array<std::int32_t, 8> slotTable;
    int passes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct. The function must stay in the namespace of its type to be found.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class RenderWav : public ::testing::TestWithParam<WavCase> {
protected:
    QTemporaryDir dir;
};

// The file holds the pattern's ideal samples, read back with libsndfile:
// 16-bit mono PCM at 11025 Hz, passes x 11025 samples, each sample the
// stream's sine in its slot.
TEST_P(RenderWav, FileHoldsTheIdealPattern)
{
    const WavCase& c = GetParam();
    const QString path = dir.filePath(QStringLiteral("alarm.wav"));
    const ChildRun run = render(c.arguments + QStringList{QStringLiteral("-o"), path});
    // The exit code means something only after a normal end, so this comes first and stops the
    // test.
    ASSERT_TRUE(run.finished && !run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.isEmpty()) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.output.isEmpty());

    const WavContents wav = readWav(path);
    // With a null handle, sf_strerror describes the last failed open, which has no handle to ask.
    ASSERT_TRUE(wav.opened) << sf_strerror(nullptr);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.channels, 1);
    EXPECT_EQ(wav.info.samplerate, 11025);
    EXPECT_EQ(wav.info.frames, c.passes * 11025);
    const auto ideal = idealPattern(c.slotTable, c.passes);
    const std::int64_t at = firstDifference(wav.samples, ideal);
    EXPECT_EQ(at, -1) << "first different sample " << at << " of " << wav.samples.size();
    // The file is as long as its samples: a bare 44-byte header before them.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 2 * c.passes * 11025);
}

const QString Tones = QStringLiteral("--tones");
const QString Pattern = QStringLiteral("--pattern");
const QString Passes = QStringLiteral("--passes");
const QString TwoTone = QStringLiteral("--two-tone");

// Each slot table is the pattern with its letters looked up in the tones: "A_B_BA__" with 1500,600
// gives 1500, 0, 600, 0, 600, 1500, 0, 0. A leading $ marks a hexadecimal number, so $96 and $1572
// are 150 and 5490, the lowest and the highest tone allowed, and a blank before a number is
// accepted. The lambda turns the name into part of the test's name, so names must be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RenderWav,
    ::testing::Values(
        WavCase{"Defaults", {}, {800, 1010, 1200, 800, 1010, 1200, 0, 0}, 5},
        WavCase{"RestsAtBothEnds",
                {Tones, "800,1010,1200", Pattern, "__ABC_B_", Passes, "3"},
                {0, 0, 800, 1010, 1200, 0, 1010, 0},
                3},
        WavCase{"OneToneThroughout", {Tones, "440,1010,1200", Pattern, "AAAAAAAA", Passes, "2"},
                {440, 440, 440, 440, 440, 440, 440, 440}, 2},
        WavCase{"TwoToneDefaults", {TwoTone}, {800, 800, 1010, 1010, 800, 800, 1010, 1010}, 5},
        WavCase{"TwoTone", {TwoTone, Tones, "1500,600", Pattern, "A_B_BA__", Passes, "1"},
                {1500, 0, 600, 0, 600, 1500, 0, 0}, 1},
        // Small letters become capitals, as the window's entry makes them.
        WavCase{"SmallLetters", {Tones, "800,1010,1200", Pattern, "abc_cba_", Passes, "1"},
                {800, 1010, 1200, 0, 1200, 1010, 800, 0}, 1},
        WavCase{"HexadecimalAndEdgesOfTheRange",
                {Tones, "$96,$1572, 2000", Pattern, "CBA_ABC_", Passes, "$2"},
                {2000, 5490, 150, 0, 150, 5490, 2000, 0}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class RenderOutput : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// Standard output, a pipe that cannot seek, gets the file's bytes, the
// header's lengths included.
TEST_F(RenderOutput, StandardOutputGetsTheFilesBytes)
{
    const QStringList arguments = {Tones, "700,1300,2100", Pattern, "_ABCCBA_", Passes, "4"};
    const QString path = dir.filePath(QStringLiteral("alarm.wav"));
    const ChildRun toFile = render(arguments + QStringList{"-o", path});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.errorOutput.toStdString();
    const ChildRun toPipe = render(arguments + QStringList{"-o", "-"});
    ASSERT_TRUE(toPipe.finished && !toPipe.crashed);
    ASSERT_EQ(toPipe.exitCode, 0) << toPipe.errorOutput.toStdString();
    EXPECT_TRUE(toPipe.errorOutput.isEmpty());
    const QByteArray file = contentsOf(path);
    // Four passes make 44 + 88200 = 88244 bytes. Checking this first keeps an unreadable file,
    // which contentsOf returns as empty, from matching an empty pipe.
    ASSERT_EQ(file.size(), 44 + 2 * 4 * 11025);
    EXPECT_TRUE(toPipe.output == file) << "pipe " << toPipe.output.size() << " bytes, file " << file.size();
}

// A new file gets the permissions the umask leaves; a file replaced keeps
// its own.
TEST_F(RenderOutput, NewFileGetsTheUsualPermissions)
{
    const QString fresh = dir.filePath(QStringLiteral("fresh.wav"));
    ChildOptions options;
    // A file made with mode 0666 under this umask ends up as 0640, which the test expects. A
    // temporary file left with private permissions such as 0600 would fail here.
    options.modifier = [] { umask(027); };
    const ChildRun run = render({"-o", fresh}, options);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString kept = dir.filePath(QStringLiteral("kept.wav"));
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // 0604 is a mode that the umask would hardly produce by itself, so finding it afterwards shows
    // that it was taken over from the old file. The size checked at the end shows that the
    // contents were really replaced.
    ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0604), 0);
    ASSERT_EQ(render({"-o", kept}).exitCode, 0);
    ASSERT_EQ(stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(QFileInfo(kept).size(), 44 + 2 * 5 * 11025);
}

TEST(RenderExecutable, NeedsNoWidgetsAndNoDisplayLibraries)
{
    QProcess readelf;
    // readelf -d lists only the libraries the executable names itself, while ldd below also
    // follows what those libraries need in turn. A display library drawn in indirectly shows only
    // in the second listing.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), Render});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    // What it does link, so that the listing is known to be read right.
    EXPECT_TRUE(dynamic.contains(QStringLiteral("libsndfile.so"))) << dynamic.toStdString();
    EXPECT_TRUE(dynamic.contains(QStringLiteral("libQt6Core.so"))) << dynamic.toStdString();
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {Render});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString closure = QString::fromUtf8(ldd.readAllStandardOutput());
    // If ldd failed, its listing would be empty and each search for a forbidden library would
    // pass, so one library that must be there is required first.
    ASSERT_TRUE(closure.contains(QStringLiteral("libasound.so"))) << closure.toStdString();
    for (const char* library : {"libQt6Widgets", "libQt6Gui", "libX11", "libwayland-client", "libGL"}) {
        EXPECT_FALSE(dynamic.contains(QLatin1String(library))) << library;
        EXPECT_FALSE(closure.contains(QLatin1String(library))) << library;
    }
}

// --- Refused input ----------------------------------------------------------

struct RefusalCase {
    const char* name;
    QStringList arguments;
    // The whole of standard error, line by line and in order; an additional or a missing line
    // fails the test too.
    QStringList errorLines;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RenderRefuses : public ::testing::TestWithParam<RefusalCase> {
protected:
    QTemporaryDir dir;
};

// Refused input: the messages on standard error, in order, status 2, and
// nothing written, neither the file nor a temporary one nor standard output.
TEST_P(RenderRefuses, WithTheseLinesAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    QStringList arguments = c.arguments;
    // The case tables are written before any temporary folder exists, so they use "@" for it.
    // Every "@" in any argument is replaced, which means that a case cannot pass a literal one to
    // the program.
    arguments.replaceInStrings(QStringLiteral("@"), dir.path());
    const ChildRun run = render(arguments);
    ASSERT_TRUE(run.finished && !run.crashed);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorLines(), c.errorLines);
    EXPECT_TRUE(run.output.isEmpty());
    // filesIn also lists names that begin with a dot, which RenderStopped relies on to find the
    // temporary file, so a hidden leftover would be seen here.
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}

const QString Out = QStringLiteral("-o");
const QString Wav = QStringLiteral("@/alarm.wav");
const QString NoC = QStringLiteral(
    "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne "
    "unterstützen!");

// Builds one message for each slot number, in the order given: {3, 8} gives the lines with
// "dritte" and "achte". The numbers must be from 1 to 8, since they index the table without a
// check.
QStringList slotMessages(std::initializer_list<int> slotNumbers)
{
    static const char* const ordinals[] = {"erste", "zweite", "dritte", "vierte",
                                           "fünfte", "sechste", "siebte", "achte"};
    QStringList lines;
    for (int slot : slotNumbers)
        lines << QStringLiteral("Der %1 eingegebene Ton im Muster ist ungültig!")
                     .arg(QString::fromUtf8(ordinals[slot - 1]));
    return lines;
}

// The cases fix the order of the checks as well as the words. A number that cannot be converted
// ends the run with a single line, passes before tones, as "5s" with "x1" shows. The pattern's
// complaints come next, one for each bad slot, and then those about the tones; slots missing from
// a short pattern count as bad, so "ABC" names slots 4 to 8. $15181 is 86401, one more than the
// limit: a pass lasts one second and a day has 86400.
INSTANTIATE_TEST_SUITE_P(
    Input, RenderRefuses,
    ::testing::Values(
        // The window's own conversion and Start check, word for word.
        RefusalCase{"ToneThatIsNoNumber", {Tones, "800,x1,1200", Out, Wav},
                    {"'x1' ist kein gültiger Integerwert."}},
        RefusalCase{"EmptyTone", {Tones, "800,,1200", Out, Wav}, {"'' ist kein gültiger Integerwert."}},
        RefusalCase{"PassesBeforeTones", {Tones, "800,x1,1200", Passes, "5s", Out, Wav},
                    {"'5s' ist kein gültiger Integerwert."}},
        RefusalCase{"HexTooLong", {Tones, "800,$123456789,1200", Out, Wav},
                    {"'$123456789' ist kein gültiger Integerwert."}},
        RefusalCase{"TwoToneWithC", {TwoTone, Pattern, "ABCABC__", Out, Wav}, {NoC}},
        RefusalCase{"TwoToneWithCAndLowTone", {TwoTone, Tones, "800,149", Pattern, "ABC_____", Out, Wav},
                    {NoC, "Die Tonfrequenz B ist ungültig!"}},
        RefusalCase{"LastToneOutOfRangeNamed", {Tones, "100,1010,5491", Out, Wav},
                    {"Die Tonfrequenz C ist ungültig!"}},
        RefusalCase{"BadSlots", {Pattern, "ABxABC_1", Out, Wav}, slotMessages({3, 8})},
        RefusalCase{"ShortPatternAndBadTone", {Tones, "800,6000,1200", Pattern, "ABC", Out, Wav},
                    slotMessages({4, 5, 6, 7, 8}) << "Die Tonfrequenz B ist ungültig!"},
        RefusalCase{"EmptyPattern", {Pattern, "", "--play"}, slotMessages({1, 2, 3, 4, 5, 6, 7, 8})},
        // Rules of the command line's own, after the window's.
        RefusalCase{"NoPasses", {Passes, "0", Out, Wav}, {"tonkel-render: --passes must be 1 to 86400, not 0"}},
        RefusalCase{"MoreThanADay", {Passes, "$15181", Out, Wav},
                    {"tonkel-render: --passes must be 1 to 86400, not 86401"}},
        RefusalCase{"NegativePasses", {Passes, "-3", "--play"},
                    {"tonkel-render: --passes must be 1 to 86400, not -3"}},
        RefusalCase{"PatternTooLong", {Pattern, "ABCABC__A", Out, Wav},
                    {"tonkel-render: the pattern has eight slots, \"ABCABC__A\" has 9"}},
        RefusalCase{"TwoTonesWithoutTwoTone", {Tones, "800,1010", Out, Wav},
                    {"tonkel-render: --tones takes three frequencies A,B,C (two with --two-tone)"}},
        RefusalCase{"ThreeTonesWithTwoTone", {TwoTone, Tones, "800,1010,1200", Out, Wav},
                    {"tonkel-render: --tones takes two frequencies A,B with --two-tone"}},
        RefusalCase{"NothingToDo", {Tones, "800,1010,1200"},
                    {"tonkel-render: nothing to do: give -o FILE, --play, or both (see --help)"}},
        RefusalCase{"UnknownOption", {"--loud", Out, Wav},
                    {"tonkel-render: Unknown option 'loud'. (see --help)"}},
        RefusalCase{"MissingValue", {Out}, {"tonkel-render: Missing value after '-o'. (see --help)"}},
        RefusalCase{"EmptyFileName", {Out, ""},
                    {"tonkel-render: -o needs a file name, or \"-\" for standard output"}},
        RefusalCase{"StrayArgument", {Out, Wav, "alarm"},
                    {"tonkel-render: unexpected argument \"alarm\" (see --help)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both options end with status 0 although neither -o nor --play is given, so they must be handled
// before the check that there is something to do.
TEST(RenderCommandLine, HelpAndVersionGoToStandardOutput)
{
    const ChildRun version = render({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QByteArray("tonkel-render 1.6a\n"));
    const ChildRun help = render({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.errorOutput.isEmpty());
    EXPECT_TRUE(help.output.startsWith("Usage: tonkel-render [options]\n")) << help.output.toStdString();
    for (const char* word : {"--tones", "--pattern", "--passes", "--two-tone", "--output", "--play", "ideal"})
        EXPECT_TRUE(help.output.contains(word)) << word;
}

// --- Files that cannot be written ------------------------------------------

// Where the file cannot be written, one line says why, the status is 1,
// and nothing is left behind: no temporary file, and a file already there
// holds what it held.
struct UnwritableCase {
    const char* name;
    const char* target;          // below the test's folder
    const char* reason;          // strerror's words
    // The largest file in bytes that the child may write, which stands in for the space left on a
    // disk.
    rlim_t fileSizeLimit;        // RLIM_INFINITY: none
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class RenderCannotWrite : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(RenderCannotWrite, LeavesEverythingAsItWas)
{
    const UnwritableCase& c = GetParam();
    QTemporaryDir dir;
    // A file that must stay as it is, the target itself where it can be.
    const QString existing = dir.filePath(QStringLiteral("alarm.wav"));
    const QByteArray before = "an older alarm, left alone";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Taken after the old file and the folder are made, so that the comparison after the run shows
    // only what the program added or removed.
    const QStringList filesBefore = filesIn(dir.path());

    const QString target = dir.filePath(QString::fromUtf8(c.target));
    const rlim_t limit = c.fileSizeLimit;
    ChildOptions options;
    options.modifier = [limit] {
        // By default SIGXFSZ ends the process that crosses the limit, and the test would see a
        // crash and no error message. An ignored signal stays ignored across exec, so setting this
        // before the program starts is enough. RLIM_INFINITY leaves the child's limits alone.
        if (limit != RLIM_INFINITY) {
            // A full disk: the write that crosses the limit fails with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
    };
    const ChildRun run = render({Passes, "3", Out, target}, options);
    ASSERT_TRUE(run.finished && !run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errorLines(),
              QStringList{QStringLiteral("tonkel-render: cannot write %1: %2").arg(target, c.reason)});
    EXPECT_EQ(filesIn(dir.path()), filesBefore);
    // The target may be this folder itself, so it must not have received a temporary file or the
    // output either.
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("folder"))), QStringList());
    EXPECT_EQ(contentsOf(existing), before);
}

// Three passes make 44 + 66150 = 66194 bytes. A limit of 40000 therefore fails among the samples,
// 20 inside the header, and 66193 one byte before the end, where an error is easily lost if the
// last write or the close goes unchecked. The three path cases use the old file and the empty
// folder that the test sets up, and need no limit.
INSTANTIATE_TEST_SUITE_P(
    Files, RenderCannotWrite,
    ::testing::Values(
        UnwritableCase{"DiskFullOverAnExistingFile", "alarm.wav", "File too large", 40000},
        UnwritableCase{"DiskFullInTheHeader", "alarm.wav", "File too large", 20},
        UnwritableCase{"DiskFullAtTheLastByte", "alarm.wav", "File too large", 44 + 2 * 3 * 11025 - 1},
        UnwritableCase{"MissingFolder", "missing/alarm.wav", "No such file or directory", RLIM_INFINITY},
        UnwritableCase{"ParentIsAFile", "alarm.wav/alarm.wav", "Not a directory", RLIM_INFINITY},
        UnwritableCase{"TargetIsAFolder", "folder", "Is a directory", RLIM_INFINITY}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up exactly at the file's last byte still holds it.
TEST(RenderFiles, FileThatJustFitsIsWritten)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("alarm.wav"));
    ChildOptions options;
    options.modifier = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 66194 bytes, the exact size of three passes. Together with the case one byte lower, this
        // pins the boundary from both sides.
        const rlimit size{44 + 2 * 3 * 11025, 44 + 2 * 3 * 11025};
        setrlimit(RLIMIT_FSIZE, &size);
    };
    const ChildRun run = render({Passes, "3", Out, target}, options);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(QFileInfo(target).size(), 44 + 2 * 3 * 11025);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"alarm.wav"});
}

// A device or a FIFO named as the file is written to, not replaced by a
// file. The test makes its own, so that a fault cannot touch the system's.
TEST(RenderFiles, FifoIsWrittenNotReplaced)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alarm.wav"));
    // The same arguments written to a plain file give the bytes that the FIFO's reader must
    // receive.
    ASSERT_EQ(render({Passes, "2", Out, file}).exitCode, 0);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    // Opening a FIFO for writing blocks until someone opens it for reading, so the reader must be
    // started before the program. cat ends by itself when the writer closes its end.
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted(10000));
    const ChildRun run = render({Passes, "2", Out, fifo});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(reader.readAllStandardOutput() == contentsOf(file));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"alarm.wav", "fifo"}));
}

// Making a device node takes a privilege that ordinary users lack on Linux, so the test is skipped
// where mknod fails. Where it runs, it covers a write error on a target that is opened directly:
// the node must be neither removed nor replaced when the write fails.
TEST(RenderFiles, FullDeviceIsAnErrorAndStaysADevice)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    // The same device as /dev/full, under a name of the test's own.
    if (mknod(QFile::encodeName(full).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    const ChildRun run = render({Passes, "1", Out, full});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errorLines(),
              QStringList{QStringLiteral("tonkel-render: cannot write %1: No space left on device").arg(full)});
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(full).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"full"});
}

struct StreamFailure {
    const char* name;
    // Puts another descriptor in the place of standard output before the program starts, so the
    // program meets the failure on its first writes and not when it opens something.
    std::function<void()> modifier;
    const char* reason;
};

void PrintTo(const StreamFailure& c, std::ostream* os) { *os << c.name; }

class RenderStreamFails : public ::testing::TestWithParam<StreamFailure> {};

// Standard output that takes nothing more ends the program with a message
// and status 1; a closed pipe is such an error, not a silent SIGPIPE death.
TEST_P(RenderStreamFails, WithOneLineAndStatusOne)
{
    ChildOptions options;
    options.modifier = GetParam().modifier;
    const ChildRun run = render({Passes, "2", Out, "-"}, options);
    ASSERT_TRUE(run.finished);
    // QProcess reports a death by signal as a crash, and that is how an unhandled SIGPIPE would
    // appear here.
    ASSERT_FALSE(run.crashed) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errorLines(),
              QStringList{QStringLiteral("tonkel-render: cannot write to standard output: %1")
                              .arg(QString::fromUtf8(GetParam().reason))});
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, RenderStreamFails,
    ::testing::Values(
        StreamFailure{"DeviceFull",
                      [] {
                          const int full = open("/dev/full", O_WRONLY);
                          dup2(full, STDOUT_FILENO);
                      },
                      "No space left on device"},
        StreamFailure{"PipeClosed",
                      [] {
                          int ends[2];
                          if (pipe(ends) == 0) {
                              // With its only read end closed, each write to the pipe fails with
                              // EPIPE and raises SIGPIPE. Both ends are made here, so no other
                              // process holds a read end that would keep the pipe alive.
                              close(ends[0]);
                              dup2(ends[1], STDOUT_FILENO);
                          }
                      },
                      "Broken pipe"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Stopped while writing -----------------------------------------------

class RenderStopped : public ::testing::TestWithParam<int> {};

// A stop signal while the file is written removes the temporary file,
// keeps the file that was there, and ends with status 130.
TEST_P(RenderStopped, LeavesTheOldFileAndNoTemporaryOne)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("alarm.wav"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QProcess process;
    // 86400 passes are about 1.9 GB of samples, which leaves time to send the signal while the
    // file is still being written.
    process.start(Render, {Passes, "86400", Out, target});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Under way once the temporary file has grown past its header.
    bool writing = false;
    // Looks every 10 ms, for some 20 seconds at most, and gives up early if the program has ended.
    // Stopping it before the temporary file has grown would not test the removal of a half-written
    // one.
    for (int i = 0; i < 2000 && !writing && process.state() == QProcess::Running; ++i) {
        for (const QString& name : filesIn(dir.path())) {
            if (name.startsWith(QStringLiteral(".alarm.wav.")) && QFileInfo(dir.filePath(name)).size() > 44)
                writing = true;
        }
        QThread::msleep(10);
    }
    ASSERT_TRUE(writing);
    ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), GetParam()), 0);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Both signals must give 130, although by the shell's custom of 128 plus the signal number
    // SIGTERM would be 143. The normal exit checked above means that the program ended itself
    // after the signal and was not killed by it.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"alarm.wav"});
    EXPECT_EQ(contentsOf(target), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderStopped, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

// Without a sound server to reach, --play says so in one line, status 1.
TEST(RenderPlay, NoSoundDeviceIsOneLineAndStatusOne)
{
    QTemporaryDir dir;
    ChildOptions options;
    // A socket path inside the empty temporary folder, where no server can be listening. The bytes
    // are captured by value, so the modifier holds its own copy when it runs.
    const QByteArray nowhere = "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("no-server")));
    options.modifier = [nowhere] {
        setenv("PULSE_SERVER", nowhere.constData(), 1);
        setenv("PIPEWIRE_RUNTIME_DIR", "/nonexistent", 1);
    };
    const ChildRun run = render({Passes, "1", "--play"}, options);
    ASSERT_TRUE(run.finished && !run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.errorLines();
    // This must stop the test when it fails, because lines[0] below needs a line to exist. Only
    // the start of that line is compared, as the reason after it depends on the system's sound
    // setup.
    ASSERT_EQ(lines.size(), 1) << run.errorOutput.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tonkel-render: cannot play through ALSA's default device: ")))
        << lines[0].toStdString();
}

} // namespace
} // namespace tonkel::test
