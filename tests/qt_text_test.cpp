#include "platform/qt/qt_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tonkel {
namespace {

using namespace std::string_literals;

// Whatever a user types reaches the program and comes back in its messages
// unchanged, also the characters a converter likes to treat specially.
TEST(QtText, EveryTypedTextCrossesTheEdgeBothWaysUnchanged)
{
    const struct {
        const char* name;
        std::string utf8;
        qsizetype utf16Units;
    } cases[] = {
        {"plain", "ABAB____", 8},
        {"umlauts and the euro sign", "zwölf €", 7},
        {"beyond the basic plane", "A😀", 3},
        {"a leading zero-width no-break space", "\xEF\xBB\xBF" "12", 3},
        {"that space alone", "\xEF\xBB\xBF", 1},
        {"a NUL inside", "1\0" "2"s, 3},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = toQString(c.utf8);
        EXPECT_EQ(text.size(), c.utf16Units);
        EXPECT_EQ(toUtf8(text), c.utf8);
    }
}

TEST(QtText, AStrayByteBecomesOneReplacementCharacter)
{
    EXPECT_EQ(toQString("A\xFF" "B"), QStringLiteral(u"A\uFFFDB"));
}

} // namespace
} // namespace tonkel
