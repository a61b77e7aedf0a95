/*
 * Turns the program's arguments into a CommandLine: a request to run, a text to show, or a
 * refusal. parseCommandLine takes three steps, and each can end the matter: parseOrAnswer deals
 * with help, version and unreadable options, readOptions gathers the values and fills in the
 * family's defaults, and check puts them through the Start checks and this program's own limits.
 * Nothing is printed, written or played here; the caller acts on the result.
 */
#include "render/render_options.h"

#include "design/program_facts.h"
#include "pattern/start_checks.h"
#include "platform/qt/qt_text.h"
#include "platform/toolkit_error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <variant>

namespace tonkel {
namespace {

// Letters become capitals, one character for one, as the window's pattern
// entry makes them while they are typed.
QString inCapitals(const QString& text)
{
    // Working on code points keeps a character outside the BMP whole. QChar::toUpper maps one to
    // one, so the length stays: "ß" remains "ß", where QString::toUpper would give "SS" and shift
    // the slots after it.
    QList<uint> characters = text.toUcs4();
    for (uint& c : characters)
        c = QChar::toUpper(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
}

const QString Prefix = QStringLiteral("tonkel-render: ");

// Takes the lines as they are, which suits the Start check's own messages; the overload below puts
// the program's prefix before a single message.
CommandLine refuse(const QStringList& lines)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.lines = lines;
    return result;
}

CommandLine refuse(const QString& ownMessage) { return refuse(QStringList{Prefix + ownMessage}); }

CommandLine show(const QString& text)
{
    CommandLine result;
    result.action = CommandLine::Action::ShowText;
    result.lines = text.split(QLatin1Char('\n'));
    // A text ending in a newline splits with an empty last piece: "a\nb\n" gives "a", "b" and "".
    // The caller adds a newline to each line, so keeping that piece would print a blank line.
    if (!result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    return result;
}

const char* const Description =
    "Renders a pager's alert tone pattern to a WAV file (16-bit mono PCM,\n"
    "11025 Hz) or plays it through ALSA's default device, with the same\n"
    "checks as the window's Start. The samples are the ideal pattern: each\n"
    "slot lasts exactly 1/8 s of samples (1378 or 1379), with the window's\n"
    "sine; the window's own stream rounds its slots to whole buffers.\n"
    "At least one of -o and --play must be given.\n"
    "\n"
    "Exit status: 0 done; 1 a file or device error; 2 refused input or bad\n"
    "options (nothing written); 130 stopped by Ctrl+C.";

// A family's default tones as the option takes them: "800,1010,1200".
QString defaultTones(const PagerFamily& family)
{
    QStringList tones;
    for (int tone = 0; tone < family.toneCount; ++tone)
        tones << toQString(family.tones[static_cast<std::size_t>(tone)]);
    return tones.join(QLatin1Char(','));
}

// The family that --two-tone chooses; without it, the window's first.
const PagerFamily& twoToneFamily()
{
    for (const PagerFamily& family : PagerFamilies) {
        if (family.toneCount == 2)
            return family;
    }
    return StartupFamily;
}

// The options, with their help texts.
struct Options {
    QCommandLineParser parser;
    // The two numbers fill %1 and %2 first; the two-string arg then fills the lowest markers left,
    // %3 and %4, in one go.
    QCommandLineOption tones{
        QStringLiteral("tones"),
        QStringLiteral("Tone frequencies in Hz, %1 to %2, decimal or hexadecimal after \"$\"; "
                       "three, or two with --two-tone. Default %3 (two-tone: %4).")
            .arg(LowestToneHz)
            .arg(HighestToneHz)
            .arg(defaultTones(StartupFamily), defaultTones(twoToneFamily())),
        QStringLiteral("A,B[,C]")};
    QCommandLineOption pattern{
        QStringLiteral("pattern"),
        QStringLiteral("Eight slots of A, B, C and _ (no tone), 125 ms each. Default %1 "
                       "(two-tone: %2).")
            .arg(toQString(StartupFamily.pattern), toQString(twoToneFamily().pattern)),
        QStringLiteral("PATTERN")};
    QCommandLineOption passes{QStringLiteral("passes"),
                              QStringLiteral("Passes of one second each, 1 to %1. Default %2.")
                                  .arg(MaxPasses)
                                  .arg(toQString(StartupFamily.passes)),
                              QStringLiteral("N")};
    QCommandLineOption twoTone{
        QStringLiteral("two-tone"),
        QStringLiteral("The two-tone family %1: two tones, no C in the pattern.")
            .arg(toQString(twoToneFamily().name))};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Write a WAV file; \"-\" writes it to standard output."),
                              QStringLiteral("FILE")};
    QCommandLineOption play{QStringLiteral("play"),
                            QStringLiteral("Play through ALSA's default device until the last sample "
                                           "has been played.")};
    // These two must stay last. Members are built in the order they are declared, and the
    // initializer of help calls addOptions, which uses the parser and all six options above.
    QCommandLineOption help;
    QCommandLineOption version;

    Options() : help(addOptions()), version(parser.addVersionOption()) {}

private:
    QCommandLineOption addOptions()
    {
        parser.setApplicationDescription(QString::fromLatin1(Description));
        parser.addOptions({tones, pattern, passes, twoTone, output, play});
        return parser.addHelpOption();
    }
};

// What the options say, before any of it is checked against the family.
struct Reading {
    const PagerFamily* family = &StartupFamily;
    // Tones and passes stay text here; readStartEntries converts them in check, so a bad number
    // gets the window's message.
    QStringList tones;
    QString pattern;
    std::string passes;
    QString output;
    bool play = false;
};

// Parses the arguments; answers at once where they ask for help or the
// version, or cannot be read.
std::optional<CommandLine> parseOrAnswer(Options& options, const QStringList& arguments)
{
    QCommandLineParser& parser = options.parser;
    // Unlike process, parse neither prints nor exits, so an error can come back as a refusal with
    // this program's exit status.
    if (!parser.parse(arguments))
        return refuse(parser.errorText() + QStringLiteral(" (see --help)"));
    // addHelpOption also registers --help-all, which the option it returns does not cover, so it
    // is asked for by name. Help is tested before the version and wins where both are given.
    if (parser.isSet(options.help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt names the program by the path it was started with.
        QString help = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // The program's name is cut by the length of the first argument: in "Usage:
        // ./tonkel-render [options]" the 15 characters of "./tonkel-render" are replaced. A help
        // text that starts otherwise is left alone.
        if (help.startsWith(usage) && !arguments.isEmpty())
            help.replace(usage.size(), arguments.first().size(), QStringLiteral("tonkel-render"));
        return show(help);
    }
    if (parser.isSet(options.version))
        return show(QStringLiteral("tonkel-render ") + toQString(ProgramVersion));
    return std::nullopt;
}

// Reads each option once, with the family's defaults for those not given.
std::variant<Reading, CommandLine> readOptions(const Options& options)
{
    const QCommandLineParser& parser = options.parser;
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\" (see --help)")
                          .arg(parser.positionalArguments().first()));
    for (const QCommandLineOption* option : {&options.tones, &options.pattern, &options.passes,
                                             &options.output}) {
        // The parser's value() would quietly take the last of several, so a repeat is refused. The
        // last of an option's names is its long one, so a doubled -o is reported as --output.
        if (parser.values(*option).size() > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(option->names().last()));
    }

    Reading reading;
    if (parser.isSet(options.twoTone))
        reading.family = &twoToneFamily();
    // The family has to be settled first, as the defaults and the number of tones below depend on
    // it.
    const PagerFamily& family = *reading.family;
    reading.output = parser.value(options.output);
    reading.play = parser.isSet(options.play);
    // An empty name given with -o "" would otherwise pass for no output at all, since main tests
    // only whether the name is empty.
    if (parser.isSet(options.output) && reading.output.isEmpty())
        return refuse(QStringLiteral("-o needs a file name, or \"-\" for standard output"));
    if (!parser.isSet(options.output) && !reading.play)
        return refuse(QStringLiteral("nothing to do: give -o FILE, --play, or both (see --help)"));

    reading.tones = (parser.isSet(options.tones) ? parser.value(options.tones) : defaultTones(family))
                        .split(QLatin1Char(','));
    // check indexes the list without testing its size, so the count for two or three tones is
    // settled here. Empty pieces count: "800,,1200" has three, and the empty one is left to the
    // Start check.
    if (family.toneCount == 2 && reading.tones.size() != 2)
        return refuse(QStringLiteral("--tones takes two frequencies A,B with --two-tone"));
    if (family.toneCount == 3 && reading.tones.size() != 3)
        return refuse(QStringLiteral("--tones takes three frequencies A,B,C (two with --two-tone)"));
    // Only a pattern from the command line is capitalized, "aab_" becoming "AAB_"; the family's
    // own is taken as it stands.
    reading.pattern = parser.isSet(options.pattern) ? inCapitals(parser.value(options.pattern))
                                                    : toQString(family.pattern);
    reading.passes = parser.isSet(options.passes) ? toUtf8(parser.value(options.passes))
                                                  : std::string(family.passes);
    return reading;
}

// The window's Start check, word for word, German messages and all, then
// the rules of this program's own.
CommandLine check(const Reading& reading)
{
    CommandLine result;
    RenderRequest& request = result.request;
    request.family = reading.family;
    request.output = reading.output;
    request.play = reading.play;

    StartEntries entries;
    entries.toneA = toUtf8(reading.tones[0]);
    entries.toneB = toUtf8(reading.tones[1]);
    // With a two-tone family the third entry keeps its default, and the tones list has no third
    // element to read.
    if (reading.family->hasToneC())
        entries.toneC = toUtf8(reading.tones[2]);
    entries.passes = reading.passes;
    entries.pattern = toUtf8(reading.pattern);

    StartFindings findings;
    // An entry that cannot be converted ends the check at once, with the error's own message and
    // no program prefix.
    try {
        findings = readStartEntries(entries, request.pattern);
    } catch (const ConvertError& error) {
        return refuse(QStringList{toQString(error.message())});
    }
    QStringList refusals;
    // The Start refusals are gathered and returned together, so the user sees them all at once;
    // the two limits further down each refuse alone.
    for (const std::string& refusal : startRefusals(findings, request.pattern, *reading.family))
        refusals << toQString(refusal);
    if (!refusals.isEmpty())
        return refuse(refusals);

    // The window reads only the first eight characters, and a run is a pass
    // or more, no longer than a day.
    const qsizetype slotCount = reading.pattern.toUcs4().size();
    if (slotCount > 8)
        return refuse(QStringLiteral("the pattern has eight slots, \"%1\" has %2")
                          .arg(reading.pattern)
                          .arg(slotCount));
    // A pass lasts one second and a day has 86400: 1 and 86400 are accepted, 0 and 86401 refused.
    if (request.pattern.passes < 1 || request.pattern.passes > MaxPasses)
        return refuse(QStringLiteral("--passes must be 1 to %1, not %2")
                          .arg(MaxPasses)
                          .arg(request.pattern.passes));

    // The action starts as Refuse and becomes Run only here, after the last check.
    result.action = CommandLine::Action::Run;
    return result;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    Options options;
    if (std::optional<CommandLine> answer = parseOrAnswer(options, arguments))
        return *answer;
    // The variant holds either the values read or a finished refusal; once the refusal is ruled
    // out, std::get cannot throw.
    std::variant<Reading, CommandLine> reading = readOptions(options);
    if (auto* refusal = std::get_if<CommandLine>(&reading))
        return *refusal;
    return check(std::get<Reading>(reading));
}

} // namespace tonkel
