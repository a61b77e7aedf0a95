/*
 * Compares the program's strict and lenient integer parsers with a separate reading of the rules
 * and aborts at the first difference. Each input is used as UTF-8 text, as UTF-16 units and, from
 * four bytes up, as a number written in five ways. The written numbers go through checkText as
 * well, so they meet the same comparison as raw text.
 */
#include "fuzz_failure.h"
#include "reference_integer.h"

#include "pattern/integer_conversion.h"
#include "platform/qt/qt_text.h"
#include "platform/toolkit_error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using tonkel::fuzz::failure;
using tonkel::fuzz::shown;

namespace {

// The entries hand the conversion UTF-8; the rules are read on the same
// characters as a Qt text.
void checkText(const QString& entered)
{
    // Reading the text back from the very bytes the parser gets keeps both sides on the same
    // characters, even where the conversion altered the entered ones.
    const std::string utf8 = tonkel::toUtf8(entered);
    const QString text = tonkel::toQString(utf8);
    const std::optional<std::int32_t> expected = tonkel::fuzz::referenceInteger(text);
    try {
        const std::int32_t value = tonkel::parseInteger(utf8);
        if (!expected)
            failure(QStringLiteral("parseInteger(%1) gave %2, the rules refuse the text")
                        .arg(shown(text)).arg(value));
        if (value != *expected)
            failure(QStringLiteral("parseInteger(%1) gave %2, the rules give %3")
                        .arg(shown(text)).arg(value).arg(*expected));
    } catch (const tonkel::ConvertError& error) {
        if (expected)
            failure(QStringLiteral("parseInteger(%1) refused the text, the rules give %2")
                        .arg(shown(text)).arg(*expected));
        if (error.message() != tonkel::fuzz::referenceConvertMessage(text).toStdString())
            failure(QStringLiteral("parseInteger(%1) refused with %2")
                        .arg(shown(text), shown(tonkel::toQString(error.message()))));
    }
    // The lenient reading never fails, and agrees wherever the text is whole.
    const std::int32_t lenient = tonkel::parseIntegerLeniently(utf8);
    // For a refused text the lenient value is not compared; the call then only has to return.
    if (expected && lenient != *expected)
        failure(QStringLiteral("parseIntegerLeniently(%1) gave %2, the rules give %3")
                    .arg(shown(text)).arg(lenient).arg(*expected));
}

// Every 32-bit value comes back from each way of writing it.
void checkValue(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const QString decimal = QString::number(value);
    // For -42 these are -42, the same after three spaces, -042, $ffffffd6 and $0000FFFFFFD6; the
    // last has twelve digits but eight significant ones.
    const QString forms[] = {
        decimal,
        QStringLiteral("   ") + decimal,
        value >= 0 ? QStringLiteral("+") + decimal : QStringLiteral("-0") + decimal.mid(1),
        QStringLiteral("$") + QString::number(bits, 16),
        QStringLiteral("$") + QString::number(bits, 16).toUpper().rightJustified(12, u'0'),
    };
    for (const QString& text : forms) {
        checkText(text);
        // checkText shows only that parser and reference agree; this catches both being wrong in
        // the same way.
        if (tonkel::parseInteger(text.toStdString()) != value)
            failure(QStringLiteral("parseInteger(%1) did not give back %2").arg(shown(text)).arg(value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The same bytes as UTF-16 reach every code unit, lone surrogates included.
    std::u16string units(size / 2, u'\0');
    // Copied rather than cast, since data need not be aligned for char16_t; an odd last byte is
    // dropped, so five bytes give two units.
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    checkText(QString::fromStdU16String(units));
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        checkValue(value);
    }
    return 0;
}
