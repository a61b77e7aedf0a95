#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tonkel {

// The tones the pagers can sound.
inline constexpr std::int32_t LowestToneHz = 150;
inline constexpr std::int32_t HighestToneHz = 5490;

// One family of pagers: how the menu names it, what a Start accepts for it,
// and what the window shows and takes when it is chosen. tonkel-render takes
// the same defaults when it is not told otherwise.
struct PagerFamily {
    std::string_view name;
    int toneCount = 3;
    // The tone letters a pattern may hold; "_" is always a rest.
    std::string_view patternLetters;
    std::array<std::string_view, 3> tones; // A, B, C; "" where the family has none
    std::string_view pattern;
    std::string_view passes;
    // Where the window hides the duration, choosing the family sets it.
    bool durationShown = true;
    // The refusal of a pattern that holds a tone letter the family lacks.
    std::string_view letterRefusal;

    bool hasToneC() const { return toneCount >= 3; }
    bool allowsLetter(char32_t letter) const
    {
        return letter < 0x80 && patternLetters.find(static_cast<char>(letter)) != std::string_view::npos;
    }
};

// The families the program knows; the first is chosen at start-up.
inline constexpr std::array<PagerFamily, 2> PagerFamilies{{
    {.name = "RE429NT/NT+",
     .toneCount = 3,
     .patternLetters = "ABC",
     .tones = {"800", "1010", "1200"},
     .pattern = "ABCABC__",
     .passes = "5",
     .durationShown = true,
     .letterRefusal = ""},
    {.name = "RE429/RE329",
     .toneCount = 2,
     .patternLetters = "AB",
     .tones = {"800", "1010", ""},
     .pattern = "AABBAABB",
     .passes = "5",
     .durationShown = false,
     .letterRefusal = "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei "
                      "unterschiedliche Töne unterstützen!"},
}};

inline constexpr const PagerFamily& StartupFamily = PagerFamilies[0];

} // namespace tonkel
