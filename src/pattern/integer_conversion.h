#pragma once

#include <cstdint>
#include <string_view>

namespace tonkel {

// The integer conversion of an entry's text (UTF-8): leading spaces, then a
// decimal number with an optional sign in the 32-bit range, or "$" and up to
// eight significant hex digits read as a signed 32-bit value. Nothing may
// follow. Any other text throws ConvertError
// "'<text>' ist kein gültiger Integerwert.".
std::int32_t parseInteger(std::string_view text);

// The lenient reading of the hidden queue-limit entry: never fails. A whole
// number gives its value; otherwise the digits before the first character
// that does not fit, unsigned, or 0 when there are none.
std::int32_t parseIntegerLeniently(std::string_view text);

} // namespace tonkel
