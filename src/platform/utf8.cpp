/*
 * Converts between UTF-8 bytes and code points, and cuts a text after a given number of
 * characters. codePoints and firstCharacters both step through the bytes with decodeOne, so they
 * agree on what counts as one character, broken bytes included. Malformed input is not an error:
 * codePoints turns such a byte into U+FFFD, while firstCharacters counts it and copies it
 * unchanged.
 */
#include "platform/utf8.h"

namespace tonkel {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The length of the well-formed sequence at the start of `text` and its code
// point; 0 when it is not one.
std::size_t decodeOne(std::string_view text, char32_t& out)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read without a size check, so the text must not be empty; both callers test that first.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF, so
    // neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (value < lowest || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    out = value;
    return length;
}

} // namespace

std::u32string codePoints(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        std::size_t length = decodeOne(text, c);
        if (length == 0) {
            c = Replacement;
            // Skipping one byte only keeps a good character after a broken lead: C3 41 gives
            // U+FFFD and then 'A'.
            length = 1;
        }
        result.push_back(c);
        text.remove_prefix(length);
    }
    return result;
}

std::string utf8(std::u32string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char32_t c : text) {
        // These values have no UTF-8 form; the replacement goes out through the three-byte branch.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = Replacement;
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        char32_t c = 0;
        const std::size_t length = decodeOne(text.substr(end), c);
        end += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, end));
}

} // namespace tonkel
