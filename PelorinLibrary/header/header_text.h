// Small text helpers shared by the header parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin {

// Decoded and split header texts are handled in 2048-byte areas: at most
// this many bytes of text plus a terminator.
inline constexpr std::size_t kHeaderAreaText = 2047;

// Removes leading and trailing bytes found in `set`.
std::string_view TrimSet(std::string_view text, std::string_view set);
inline std::string_view TrimBlanks(std::string_view text) {
    return TrimSet(text, " \t");
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
void LowerAsciiInPlace(std::string& text);

// Cuts `text` to at most `limit` bytes without leaving the lead byte of a
// double-byte (code page 949) character dangling at the end.
void CutToLength(std::string& text, std::size_t limit);

}  // namespace pelorin
