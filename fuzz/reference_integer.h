#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tonkel::fuzz {

// The integer conversion's rules read afresh, for checking the program's
// scanner against: leading ' ' characters; then an optional '+' or '-' and
// decimal digits with a value in the signed 32-bit range, or '$' and hex
// digits (either case) with at most eight significant digits, whose 32 bits
// are the signed value. Nothing may follow. No value: the text is refused.
std::optional<std::int32_t> referenceInteger(const QString& text);

// The conversion error's message for a refused text.
QString referenceConvertMessage(const QString& text);

} // namespace tonkel::fuzz
