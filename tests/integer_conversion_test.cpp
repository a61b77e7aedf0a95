#include "pattern/integer_conversion.h"
#include "platform/toolkit/toolkit_error.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <optional>
#include <ostream>
#include <string_view>

namespace tonkel {
namespace {

using namespace std::string_view_literals;

struct Conversion {
    std::u16string_view text;
    std::optional<std::int32_t> value; // none: the text raises the error
};

void PrintTo(const Conversion& c, std::ostream* os)
{
    // Printable ASCII as it is, everything else escaped, so that test names
    // stay plain.
    *os << '"';
    for (const char16_t u : c.text) {
        if (u >= 0x21 && u < 0x7F && u != '"' && u != '\\')
            *os << static_cast<char>(u);
        else
            *os << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(u) << std::dec;
    }
    *os << '"';
}

class IntegerConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(IntegerConversionTest, ConvertsExactlyTheTextsThatAreNumbers)
{
    const QString text = QString::fromUtf16(GetParam().text.data(), GetParam().text.size());
    if (GetParam().value) {
        EXPECT_EQ(parseInteger(text), *GetParam().value) << text.toStdString();
        return;
    }
    try {
        parseInteger(text);
        FAIL() << "converted: " << text.toStdString();
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegerConversionTest,
    ::testing::Values(
        Conversion{u"800", 800}, Conversion{u" 800", 800}, Conversion{u"   800", 800},
        Conversion{u"+800", 800}, Conversion{u"-800", -800}, Conversion{u"0", 0},
        Conversion{u"-0", 0}, Conversion{u"007", 7}, Conversion{u"$320", 800},
        Conversion{u"$ff", 255}, Conversion{u"$FF", 255}, Conversion{u"$7FFFFFFF", 2147483647},
        Conversion{u"$80000000", -2147483647 - 1}, Conversion{u"$FFFFFFFF", -1},
        Conversion{u"$000000000001", 1}, Conversion{u"2147483647", 2147483647},
        Conversion{u"-2147483648", -2147483647 - 1},
        Conversion{u"00000000002147483647", 2147483647},
        // Texts that are not numbers by these rules.
        Conversion{u"", std::nullopt}, Conversion{u"   ", std::nullopt},
        Conversion{u"800 ", std::nullopt}, Conversion{u"8OO", std::nullopt},
        Conversion{u"abc", std::nullopt}, Conversion{u"+", std::nullopt},
        Conversion{u"-", std::nullopt}, Conversion{u"$", std::nullopt},
        Conversion{u"+-1", std::nullopt}, Conversion{u"- 1", std::nullopt},
        Conversion{u"-$10", std::nullopt}, Conversion{u"$-10", std::nullopt},
        Conversion{u"0x10", std::nullopt}, Conversion{u"$100000000", std::nullopt},
        Conversion{u"2147483648", std::nullopt}, Conversion{u"-2147483649", std::nullopt},
        Conversion{u"99999999999999999999999", std::nullopt}, Conversion{u"\t800", std::nullopt},
        Conversion{u"800\n", std::nullopt}, Conversion{u"1e3", std::nullopt},
        Conversion{u"8.0", std::nullopt}, Conversion{u"\u0668\u0660\u0660", std::nullopt},
        Conversion{u"\uff18\uff10\uff10", std::nullopt}, Conversion{u"\u00a0800", std::nullopt},
        Conversion{u"800\u0000"sv, std::nullopt}, Conversion{u"\U0001F600", std::nullopt}));

TEST(IntegerConversionTest, AVeryLongTextIsRefusedWithTheWholeTextInTheMessage)
{
    const QString text = QString(100000, QLatin1Char('9'));
    try {
        parseInteger(text);
        FAIL();
    } catch (const ConvertError& error) {
        EXPECT_TRUE(error.message().contains(text));
    }
}

TEST(LenientIntegerConversionTest, GivesTheLeadingDigitsWhereStrictConversionFails)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0}, {"  12", 12}, {"-12", -12}, {"$10", 16}, {"12abc", 12}, {"-12x", 12},
        {"abc", 0}, {"", 0}, {"12 ", 12}, {"99999999999", 999999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIntegerLeniently(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
} // namespace tonkel
