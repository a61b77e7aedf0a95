/*
 * Reads the texts of a Start into the caller's pattern, then judges what was read. The first step
 * stops only at a text that is no number, by exception; an odd character or a tone out of range is
 * merely recorded, in the slots or in the findings. The second step turns those records into
 * messages, so it needs the pattern and findings of the same read.
 */
#include "pattern/start_checks.h"

#include "pattern/integer_conversion.h"
#include "platform/utf8.h"

namespace tonkel {
namespace {

const char* const SlotMessages[8] = {
    "Der erste eingegebene Ton im Muster ist ungültig!",
    "Der zweite eingegebene Ton im Muster ist ungültig!",
    "Der dritte eingegebene Ton im Muster ist ungültig!",
    "Der vierte eingegebene Ton im Muster ist ungültig!",
    "Der fünfte eingegebene Ton im Muster ist ungültig!",
    "Der sechste eingegebene Ton im Muster ist ungültig!",
    "Der siebte eingegebene Ton im Muster ist ungültig!",
    "Der achte eingegebene Ton im Muster ist ungültig!",
};

const char* const ToneMessages[3] = {
    "Die Tonfrequenz A ist ungültig!",
    "Die Tonfrequenz B ist ungültig!",
    "Die Tonfrequenz C ist ungültig!",
};

} // namespace

StartFindings readStartEntries(const StartEntries& entries, TonePattern& pattern)
{
    StartFindings findings;
    pattern.slotInPass = 0;
    pattern.soundingFrequency = 0;
    pattern.slotFrequency.fill(UnsetSlot);

    // If this throws, the slots are already unset, while passes, passesCounted and text still hold
    // what the previous Start left.
    pattern.passes = parseInteger(entries.passes);
    pattern.passesCounted = 0;
    pattern.text = entries.pattern;

    // The last tone out of range, in the order A, B, C, names the message.
    const std::optional<std::string> tones[3] = {entries.toneA, entries.toneB, entries.toneC};
    for (int tone = 1; tone <= 3; ++tone) {
        if (!tones[tone - 1])
            continue;
        // Every tone present must be a number, even one the pattern does not use: "x" as tone B
        // throws for the pattern "AAAA____" too.
        const std::int32_t hz = parseInteger(*tones[tone - 1]);
        if (hz < LowestToneHz || hz > HighestToneHz)
            findings.lastToneOutOfRange = tone;
    }

    // Slot i is the i-th character, compared exactly.
    const std::u32string characters = codePoints(pattern.text);
    // Characters past the eighth are ignored, and a shorter pattern leaves its remaining slots at
    // UnsetSlot: "AB" sets slots 1 and 2, so slots 3 to 8 later bring six refusals.
    for (int i = 1; i <= 8; ++i) {
        if (static_cast<std::size_t>(i) > characters.size())
            continue;
        switch (characters[i - 1]) {
        case U'A':
            pattern.slotFrequency[i] = parseInteger(entries.toneA);
            findings.toneUsed[0] = true;
            break;
        case U'B':
            pattern.slotFrequency[i] = parseInteger(entries.toneB);
            findings.toneUsed[1] = true;
            break;
        case U'C':
            // Without a tone C the slot is refused along with the C itself.
            pattern.slotFrequency[i] = entries.toneC ? parseInteger(*entries.toneC) : 0;
            findings.toneUsed[2] = true;
            break;
        case U'_': pattern.slotFrequency[i] = 0; break;
        // A lower-case "a" or a space ends here and leaves the slot unset.
        default: break;
        }
    }
    return findings;
}

std::vector<std::string> startRefusals(const StartFindings& findings, const TonePattern& pattern,
                                       const PagerFamily& family)
{
    std::vector<std::string> refusals;
    for (int tone = 0; tone < 3; ++tone) {
        // Tone index 2 gives U'C', which the letters "AB" do not hold; the family's refusal is
        // added once, however many slots use the letter.
        if (findings.toneUsed[tone] && !family.allowsLetter(static_cast<char32_t>(U'A' + tone))) {
            refusals.emplace_back(family.letterRefusal);
            break;
        }
    }
    for (int i = 1; i <= 8; ++i) {
        if (pattern.slotFrequency[i] == UnsetSlot)
            refusals.emplace_back(SlotMessages[i - 1]);
    }
    if (findings.lastToneOutOfRange != 0)
        refusals.emplace_back(ToneMessages[findings.lastToneOutOfRange - 1]);
    return refusals;
}

} // namespace tonkel
