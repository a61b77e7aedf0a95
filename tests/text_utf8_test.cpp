#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tonkel {
namespace {

// The characters of an entry as the pattern's slots count them: one per
// code point, and one per byte that begins no well-formed sequence, so that
// a broken text is refused slot by slot instead of shrinking.
TEST(Utf8, CountsCodePointsAndEachStrayByteAsOne)
{
    const struct {
        std::string text;
        std::u32string characters;
    } cases[] = {
        {"", U""},
        {"ABC_", U"ABC_"},
        {"A\u00c4\u20ac\U0001F600", U"A\u00c4\u20ac\U0001F600"},
        {"A\tB\nC", U"A\tB\nC"},
        {std::string("8\0" "0", 3), std::u32string(U"8\0" "0", 3)},
        // A lone continuation byte, a lead without its tail, an overlong
        // slash, a surrogate and a value past U+10FFFF.
        {"A\x80" "B", U"A\uFFFDB"},
        {"\xC3" "A", U"\uFFFDA"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(codePoints(c.text), c.characters);
    }
}

TEST(Utf8, WritesWhatItReadsBack)
{
    const std::u32string text = U"Sch\u00f6n \u20ac \U0001F600 \u0000!";
    EXPECT_EQ(codePoints(utf8(text)), text);
    EXPECT_EQ(utf8(U"\u00e4"), "\xC3\xA4");
    EXPECT_EQ(utf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD") << "a surrogate is no character";
}

TEST(Utf8, FirstCharactersNeverCutsACharacterInTwo)
{
    const std::string text = "a\u00e4\u20ac\U0001F600z";
    EXPECT_EQ(firstCharacters(text, 0), "");
    EXPECT_EQ(firstCharacters(text, 2), "a\u00e4");
    EXPECT_EQ(firstCharacters(text, 4), "a\u00e4\u20ac\U0001F600");
    EXPECT_EQ(firstCharacters(text, 99), text);
    EXPECT_EQ(firstCharacters(std::string(300, 'x'), 255), std::string(255, 'x'));
}

} // namespace
} // namespace tonkel
