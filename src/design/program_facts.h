#pragma once

#include <string_view>

namespace tonkel {

// The version the windows and tonkel-render show. The build reads it from
// this line.
inline constexpr std::string_view ProgramVersion = "1.6a";

} // namespace tonkel
