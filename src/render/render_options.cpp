#include "render/render_options.h"

#include "design/program_facts.h"
#include "pattern/start_checks.h"
#include "platform/qt/qt_text.h"
#include "platform/toolkit_error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace tonkel {
namespace {

// Letters become capitals, one character for one, as the window's pattern
// entry makes them while they are typed.
QString inCapitals(const QString& text)
{
    QList<uint> characters = text.toUcs4();
    for (uint& c : characters)
        c = QChar::toUpper(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
}

const QString Prefix = QStringLiteral("tonkel-render: ");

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
QString defaultTones(const FamilyDefaults& defaults)
{
    QStringList tones;
    for (int tone = 0; tone < defaults.toneCount; ++tone)
        tones << toQString(defaults.tones[static_cast<std::size_t>(tone)]);
    return tones.join(QLatin1Char(','));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    const QCommandLineOption tonesOption(
        QStringLiteral("tones"),
        QStringLiteral("Tone frequencies in Hz, %1 to %2, decimal or hexadecimal after \"$\"; "
                       "three, or two with --two-tone. Default %3 (two-tone: %4).")
            .arg(LowestToneHz)
            .arg(HighestToneHz)
            .arg(defaultTones(ThreeToneDefaults), defaultTones(TwoToneDefaults)),
        QStringLiteral("A,B[,C]"));
    const QCommandLineOption patternOption(
        QStringLiteral("pattern"),
        QStringLiteral("Eight slots of A, B, C and _ (no tone), 125 ms each. Default %1 "
                       "(two-tone: %2).")
            .arg(toQString(ThreeToneDefaults.pattern), toQString(TwoToneDefaults.pattern)),
        QStringLiteral("PATTERN"));
    const QCommandLineOption passesOption(
        QStringLiteral("passes"),
        QStringLiteral("Passes of one second each, 1 to %1. Default %2.")
            .arg(MaxPasses)
            .arg(toQString(ThreeToneDefaults.passes)),
        QStringLiteral("N"));
    const QCommandLineOption twoToneOption(
        QStringLiteral("two-tone"),
        QStringLiteral("The two-tone family RE429/RE329: two tones, no C in the pattern."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write a WAV file; \"-\" writes it to standard output."),
        QStringLiteral("FILE"));
    const QCommandLineOption playOption(
        QStringLiteral("play"),
        QStringLiteral("Play through ALSA's default device until the last sample has been "
                       "played."));
    parser.addOptions({tonesOption, patternOption, passesOption, twoToneOption, outputOption,
                       playOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    if (!parser.parse(arguments))
        return refuse(parser.errorText() + QStringLiteral(" (see --help)"));
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt names the program by the path it was started with.
        QString help = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        if (help.startsWith(usage) && !arguments.isEmpty())
            help.replace(usage.size(), arguments.first().size(), QStringLiteral("tonkel-render"));
        return show(help);
    }
    if (parser.isSet(versionOption))
        return show(QStringLiteral("tonkel-render ") + toQString(ProgramVersion));
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\" (see --help)")
                          .arg(parser.positionalArguments().first()));
    for (const QCommandLineOption* option : {&tonesOption, &patternOption, &passesOption,
                                             &outputOption}) {
        if (parser.values(*option).size() > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(option->names().last()));
    }

    CommandLine result;
    RenderRequest& request = result.request;
    request.family = parser.isSet(twoToneOption) ? PagerFamily::TwoTone : PagerFamily::ThreeTone;
    const bool twoTone = request.family == PagerFamily::TwoTone;
    request.output = parser.value(outputOption);
    request.play = parser.isSet(playOption);
    if (parser.isSet(outputOption) && request.output.isEmpty())
        return refuse(QStringLiteral("-o needs a file name, or \"-\" for standard output"));
    if (!parser.isSet(outputOption) && !request.play)
        return refuse(QStringLiteral("nothing to do: give -o FILE, --play, or both (see --help)"));

    const FamilyDefaults& defaults = familyDefaults(request.family);
    const QString tonesText = parser.isSet(tonesOption) ? parser.value(tonesOption) : defaultTones(defaults);
    const QStringList tones = tonesText.split(QLatin1Char(','));
    if (twoTone && tones.size() != 2)
        return refuse(QStringLiteral("--tones takes two frequencies A,B with --two-tone"));
    if (!twoTone && tones.size() != 3)
        return refuse(QStringLiteral("--tones takes three frequencies A,B,C (two with --two-tone)"));

    const QString pattern =
        parser.isSet(patternOption) ? inCapitals(parser.value(patternOption)) : toQString(defaults.pattern);
    StartEntries entries;
    entries.toneA = toUtf8(tones[0]);
    entries.toneB = toUtf8(tones[1]);
    if (!twoTone)
        entries.toneC = toUtf8(tones[2]);
    entries.passes = parser.isSet(passesOption) ? toUtf8(parser.value(passesOption)) : std::string(defaults.passes);
    entries.pattern = toUtf8(pattern);

    // The window's Start check, word for word, German messages and all.
    StartFindings findings;
    try {
        findings = readStartEntries(entries, request.pattern);
    } catch (const ConvertError& error) {
        return refuse(QStringList{toQString(error.message())});
    }
    QStringList refusals;
    for (const std::string& refusal : startRefusals(findings, request.pattern, request.family))
        refusals << toQString(refusal);
    if (!refusals.isEmpty())
        return refuse(refusals);

    // Rules of this program's own: the window reads only the first eight
    // characters, and a run is a pass or more, no longer than a day.
    const qsizetype slotCount = pattern.toUcs4().size();
    if (slotCount > 8)
        return refuse(QStringLiteral("the pattern has eight slots, \"%1\" has %2")
                          .arg(pattern)
                          .arg(slotCount));
    if (request.pattern.passes < 1 || request.pattern.passes > MaxPasses)
        return refuse(QStringLiteral("--passes must be 1 to %1, not %2")
                          .arg(MaxPasses)
                          .arg(request.pattern.passes));

    result.action = CommandLine::Action::Run;
    return result;
}

} // namespace tonkel
