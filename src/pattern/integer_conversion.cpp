#include "pattern/integer_conversion.h"

#include "platform/toolkit_error.h"

#include <string>

namespace tonkel {
namespace {

struct Scan {
    bool whole = false;      // the whole text is a number in range
    std::int32_t value = 0;  // its value; else the digits read before the misfit
};

// Every character the conversion accepts is ASCII; a byte of a longer UTF-8
// sequence is never one of them, so it ends the number as the whole
// character would.
int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

Scan scan(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Decimal magnitudes up to 2^31 (for the negative end); hex up to eight
    // significant digits, so anything below 2^32.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < n; ++i, ++digits) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            break;
        const std::uint64_t next = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (next > limit)
            break;
        magnitude = next;
    }

    Scan result;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    result.whole = digits > 0 && i == n;
    if (result.whole && negative && base == 10)
        result.value = static_cast<std::int32_t>(0u - bits);
    else
        result.value = static_cast<std::int32_t>(bits);
    return result;
}

} // namespace

std::int32_t parseInteger(std::string_view text)
{
    const Scan s = scan(text);
    if (!s.whole)
        throw ConvertError("'" + std::string(text) + "' ist kein gültiger Integerwert.");
    return s.value;
}

std::int32_t parseIntegerLeniently(std::string_view text)
{
    // A whole number, or whatever digits came before the misfit, unsigned.
    return scan(text).value;
}

} // namespace tonkel
