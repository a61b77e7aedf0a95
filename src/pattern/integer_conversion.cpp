#include "pattern/integer_conversion.h"

#include "platform/toolkit/toolkit_error.h"

namespace tonkel {
namespace {

struct Scan {
    bool whole = false;      // the whole text is a number in range
    std::int32_t value = 0;  // its value; else the digits read before the misfit
};

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < base ? v : -1;
}

Scan scan(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;

    bool negative = false;
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    // Decimal magnitudes up to 2^31 (for the negative end); hex up to eight
    // significant digits, so anything below 2^32.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    qsizetype digits = 0;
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

std::int32_t parseInteger(const QString& text)
{
    const Scan s = scan(text);
    if (!s.whole)
        throw ConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(text));
    return s.value;
}

std::int32_t parseIntegerLeniently(const QString& text)
{
    const Scan s = scan(text);
    if (s.whole)
        return s.value;
    // Whatever digits came before the misfit, without their sign.
    return s.value;
}

} // namespace tonkel
