/*
 * Decides by a left-to-right scan whether a text is an integer, and words the message for one that
 * is not. The scan collects the digits, strips leading zeros and only then converts, so the length
 * limits apply to significant digits alone.
 */
#include "reference_integer.h"

#include <bit>
#include <charconv>
#include <string>

namespace tonkel::fuzz {

std::optional<std::int32_t> referenceInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() == u' ')
        ++i;
    if (i == text.size())
        return std::nullopt;

    // A sign and '$' exclude each other: in "-$1" and "$-1" the second mark is no digit, and the
    // text is refused.
    const bool hex = text[i].unicode() == u'$';
    bool negative = false;
    if (hex) {
        ++i;
    } else if (text[i].unicode() == u'+' || text[i].unicode() == u'-') {
        negative = text[i].unicode() == u'-';
        ++i;
    }

    // Only ASCII digits count, so every other code unit refuses the text.
    std::string digits;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool decimal = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!(decimal || (hex && letter)))
            return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    if (digits.empty())
        return std::nullopt;

    // Leading zeros carry no value and do not count against the length.
    const std::size_t first = digits.find_first_not_of('0');
    // "000" has no nonzero digit and becomes "0" rather than an empty string, which from_chars
    // would not convert.
    const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
    const char* begin = significant.data();
    const char* end = begin + significant.size();

    if (hex) {
        if (significant.size() > 8)
            return std::nullopt;
        std::uint32_t bits = 0;
        if (std::from_chars(begin, end, bits, 16).ptr != end)
            return std::nullopt;
        // The 32 bits are taken over unchanged, so $FFFFFFFF gives -1 and $80000000 gives
        // -2147483648.
        return std::bit_cast<std::int32_t>(bits);
    }
    // Ten digits hold every 32-bit magnitude; a 64-bit value holds ten digits.
    if (significant.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    if (std::from_chars(begin, end, magnitude, 10).ptr != end)
        return std::nullopt;
    // The sign is applied in 64 bits before the range check, so -2147483648 passes while
    // 2147483648 is refused.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString referenceConvertMessage(const QString& text)
{
    return QChar(u'\'') + text + QStringLiteral("' ist kein gültiger Integerwert.");
}

} // namespace tonkel::fuzz
