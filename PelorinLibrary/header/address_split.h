// Splitting an address header ("Name <user@host>") into display name and address.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin {

// A display name longer than this drops the whole header.
inline constexpr std::size_t kMaxDisplayNameBytes = 4097;

// Appends the value's display name to `name` and its address to `email`:
// the address is the text between the last "<" and the last ">" (the whole
// value when there is no "<"); the display name is the text before the "<",
// without surrounding blanks and quotes, with its encoded words decoded.
void SplitAddress(std::string_view value, std::string& name, std::string& email);

}  // namespace pelorin
