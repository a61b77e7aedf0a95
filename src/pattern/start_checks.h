#pragma once

#include "pattern/pager_family.h"
#include "pattern/tone_pattern.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tonkel {

// The texts a Start reads, UTF-8.
struct StartEntries {
    std::string toneA;
    std::string toneB;
    std::optional<std::string> toneC; // none: a request of a family without a tone C
    std::string passes;
    std::string pattern;
};

// What reading the entries found besides the pattern itself.
struct StartFindings {
    std::array<bool, 3> toneUsed{}; // whether the pattern holds A, B, C
    int lastToneOutOfRange = 0;     // 1, 2, 3 for A, B, C; 0 when all are in range
};

// Reads the entries into `pattern` as Start does, one step after another:
// the position and the slots are cleared, then the passes, the pattern
// text, the tones' range and the slots are read. A text that is no number
// throws ConvertError at the step that reads it; the steps before it stay
// done, since a running sequencer plays on from what they left.
StartFindings readStartEntries(const StartEntries& entries, TonePattern& pattern);

// The messages a Start refuses with, in the order they are shown; none when
// the pattern may play.
std::vector<std::string> startRefusals(const StartFindings& findings, const TonePattern& pattern,
                                       const PagerFamily& family);

} // namespace tonkel
