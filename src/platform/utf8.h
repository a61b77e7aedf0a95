#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tonkel {

// Every text that crosses the platform interfaces is UTF-8. Where the program
// counts the characters of a text, it counts code points, not bytes.

// The code points of `text`. A byte that does not begin a well-formed
// sequence counts as one character, U+FFFD, so nothing is skipped.
std::u32string codePoints(std::string_view text);

// `text` as UTF-8.
std::string utf8(std::u32string_view text);

// The first `count` characters of `text` (all of it when it is shorter).
std::string firstCharacters(std::string_view text, std::size_t count);

} // namespace tonkel
