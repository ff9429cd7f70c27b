// Splits an IMAP command line into tokens: plain words, quoted strings
// (quotes kept) and parenthesised lists (parentheses kept, nested lists are
// one token). At most 9 tokens; the rest of the line is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

inline constexpr std::size_t kTokenLimit = 9;
// A line of this many characters or more yields no tokens.
inline constexpr std::size_t kTokenizableLineLimit = 999;

std::vector<std::string> TokenizeCommandLine(std::string_view line);

}  // namespace pelorin
