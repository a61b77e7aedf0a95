/*
 * Pins down which texts count as 32-bit integers. A table pairs each text with its value or with
 * none, and the parameterized test expects parseInteger() either to return that value or to throw
 * ConvertError quoting the text. Separate tests cover a very long text and
 * parseIntegerLeniently(), which returns a number where the strict function throws.
 */
#include "pattern/integer_conversion.h"
#include "platform/toolkit_error.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tonkel {
namespace {

using namespace std::string_view_literals;

// The text is a view, not a C string, so that the row with an embedded null byte, written with the
// sv suffix, keeps all four of its bytes.
struct Conversion {
    std::string_view text; // UTF-8
    std::optional<std::int32_t> value; // none: the text raises the error
};

void PrintTo(const Conversion& c, std::ostream* os)
{
    // Printable ASCII as it is, everything else escaped, so that test names
    // stay plain.
    *os << '"';
    for (const char c : c.text) {
        // Where char is signed, a UTF-8 byte of 0x80 or more would be negative and print as a long
        // hex number. A space lies below 0x21 and comes out as \x20.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x21 && u < 0x7F && u != '"' && u != '\\')
            *os << c;
        else
            *os << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(u) << std::dec;
    }
    *os << '"';
}

class IntegerConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(IntegerConversionTest, ConvertsExactlyTheTextsThatAreNumbers)
{
    const std::string text(GetParam().text);
    if (GetParam().value) {
        EXPECT_EQ(parseInteger(text), *GetParam().value) << text;
        return;
    }
    // Only ConvertError is caught; another exception type escapes and fails the test.
    try {
        parseInteger(text);
        FAIL() << "converted: " << text;
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), "'" + text + "' ist kein gültiger Integerwert.");
    }
}

// Hexadecimal covers all 32 bits and wraps into the negative range, so $80000000 is the smallest
// value and $FFFFFFFF is -1, while decimal 2147483648 is refused. Leading zeros don't count
// towards the length. The minimum is written as -2147483647 - 1 because 2147483648 alone doesn't
// fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerConversionTest,
    ::testing::Values(
        Conversion{"800", 800}, Conversion{" 800", 800}, Conversion{"   800", 800},
        Conversion{"+800", 800}, Conversion{"-800", -800}, Conversion{"0", 0},
        Conversion{"-0", 0}, Conversion{"007", 7}, Conversion{"$320", 800},
        Conversion{"$ff", 255}, Conversion{"$FF", 255}, Conversion{"$7FFFFFFF", 2147483647},
        Conversion{"$80000000", -2147483647 - 1}, Conversion{"$FFFFFFFF", -1},
        Conversion{"$000000000001", 1}, Conversion{"2147483647", 2147483647},
        Conversion{"-2147483648", -2147483647 - 1},
        Conversion{"00000000002147483647", 2147483647},
        // Texts that are not numbers by these rules.
        Conversion{"", std::nullopt}, Conversion{"   ", std::nullopt},
        Conversion{"800 ", std::nullopt}, Conversion{"8OO", std::nullopt},
        Conversion{"abc", std::nullopt}, Conversion{"+", std::nullopt},
        Conversion{"-", std::nullopt}, Conversion{"$", std::nullopt},
        Conversion{"+-1", std::nullopt}, Conversion{"- 1", std::nullopt},
        Conversion{"-$10", std::nullopt}, Conversion{"$-10", std::nullopt},
        Conversion{"0x10", std::nullopt}, Conversion{"$100000000", std::nullopt},
        Conversion{"2147483648", std::nullopt}, Conversion{"-2147483649", std::nullopt},
        Conversion{"99999999999999999999999", std::nullopt}, Conversion{"\t800", std::nullopt},
        Conversion{"800\n", std::nullopt}, Conversion{"1e3", std::nullopt},
        Conversion{"8.0", std::nullopt}, Conversion{"\u0668\u0660\u0660", std::nullopt},
        Conversion{"\uff18\uff10\uff10", std::nullopt}, Conversion{"\u00a0800", std::nullopt},
        Conversion{"800\u0000"sv, std::nullopt}, Conversion{"\U0001F600", std::nullopt}));

TEST(IntegerConversionTest, AVeryLongTextIsRefusedWithTheWholeTextInTheMessage)
{
    const std::string text(100000, '9');
    try {
        parseInteger(text);
        FAIL();
    } catch (const ConvertError& error) {
        // Searching for all 100000 digits fails if the message cut the text short anywhere.
        EXPECT_NE(error.message().find(text), std::string::npos);
    }
}

// Blanks, sign and $ are still understood, and reading ends at the first character that doesn't
// fit, with 0 if no digit came. Eleven nines give 999999999: a tenth nine would no longer fit 32
// bits.
TEST(LenientIntegerConversionTest, GivesTheLeadingDigitsWhereStrictConversionFails)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0}, {"  12", 12}, {"-12", -12}, {"$10", 16}, {"12abc", 12}, {"-12x", 12},
        {"abc", 0}, {"", 0}, {"12 ", 12}, {"99999999999", 999999999},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since EXPECT lets the loop go on.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(parseIntegerLeniently(c.text), c.value);
    }
}

} // namespace
} // namespace tonkel
