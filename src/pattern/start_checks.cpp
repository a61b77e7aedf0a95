#include "pattern/start_checks.h"

#include "pattern/integer_conversion.h"

namespace tonkel {
namespace {

const QString SlotMessages[8] = {
    QStringLiteral("Der erste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der zweite eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der dritte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der vierte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der fünfte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der sechste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der siebte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der achte eingegebene Ton im Muster ist ungültig!"),
};

const QString ToneMessages[3] = {
    QStringLiteral("Die Tonfrequenz A ist ungültig!"),
    QStringLiteral("Die Tonfrequenz B ist ungültig!"),
    QStringLiteral("Die Tonfrequenz C ist ungültig!"),
};

const QString RefusalOfC = QStringLiteral(
    "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne "
    "unterstützen!");

constexpr std::int32_t LowestTone = 150;
constexpr std::int32_t HighestTone = 5490;

} // namespace

StartFindings readStartEntries(const StartEntries& entries, TonePattern& pattern)
{
    StartFindings findings;
    pattern.slotInPass = 0;
    pattern.soundingFrequency = 0;
    pattern.slotFrequency.fill(UnsetSlot);

    pattern.passes = parseInteger(entries.passes);
    pattern.passesCounted = 0;
    pattern.text = entries.pattern;

    // The last tone out of range, in the order A, B, C, names the message.
    const std::optional<QString> tones[3] = {entries.toneA, entries.toneB, entries.toneC};
    for (int tone = 1; tone <= 3; ++tone) {
        if (!tones[tone - 1])
            continue;
        const std::int32_t hz = parseInteger(*tones[tone - 1]);
        if (hz < LowestTone || hz > HighestTone)
            findings.lastToneOutOfRange = tone;
    }

    // Slot i is the i-th character, compared exactly.
    const QList<uint> characters = pattern.text.toUcs4();
    for (int i = 1; i <= 8; ++i) {
        if (i > characters.size())
            continue;
        switch (characters[i - 1]) {
        case U'A': pattern.slotFrequency[i] = parseInteger(entries.toneA); break;
        case U'B': pattern.slotFrequency[i] = parseInteger(entries.toneB); break;
        case U'C':
            // Without a tone C the slot is refused along with the C itself.
            pattern.slotFrequency[i] = entries.toneC ? parseInteger(*entries.toneC) : 0;
            findings.patternHasC = true;
            break;
        case U'_': pattern.slotFrequency[i] = 0; break;
        default: break;
        }
    }
    return findings;
}

QStringList startRefusals(const StartFindings& findings, const TonePattern& pattern,
                          PagerFamily family)
{
    QStringList refusals;
    if (family == PagerFamily::TwoTone && findings.patternHasC)
        refusals << RefusalOfC;
    for (int i = 1; i <= 8; ++i) {
        if (pattern.slotFrequency[i] == UnsetSlot)
            refusals << SlotMessages[i - 1];
    }
    if (findings.lastToneOutOfRange != 0)
        refusals << ToneMessages[findings.lastToneOutOfRange - 1];
    return refusals;
}

} // namespace tonkel
