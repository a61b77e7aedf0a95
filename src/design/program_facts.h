#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pattern/pager_family.h"

namespace tonkel {

// The values that the windows, the family switch, the Start checks and
// tonkel-render share. The build reads the version from this line.
inline constexpr std::string_view ProgramVersion = "1.6a";

// The tones the pagers can sound.
inline constexpr std::int32_t LowestToneHz = 150;
inline constexpr std::int32_t HighestToneHz = 5490;

// What the window shows when a family is chosen, and what tonkel-render
// takes when it is not told otherwise. The two-tone pagers have no tone C.
struct FamilyDefaults {
    std::array<std::string_view, 3> tones; // A, B, C; C empty where there is none
    std::string_view pattern;
    std::string_view passes;
    int toneCount;
};

inline constexpr FamilyDefaults ThreeToneDefaults{{"800", "1010", "1200"}, "ABCABC__", "5", 3};
inline constexpr FamilyDefaults TwoToneDefaults{{"800", "1010", ""}, "AABBAABB", "5", 2};

inline constexpr const FamilyDefaults& familyDefaults(PagerFamily family)
{
    return family == PagerFamily::TwoTone ? TwoToneDefaults : ThreeToneDefaults;
}

} // namespace tonkel
