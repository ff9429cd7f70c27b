// Splitting a Content-Type value into its media type and parameters.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace pelorin {

// A value this long or longer is not split at all.
inline constexpr std::size_t kMaxContentTypeBytes = 500;

// Cuts the value at each ";" outside double quotes. A part "name=value" sets
// params[lower-case name] to the value without surrounding quotes and blanks
// (encoded words decoded, except in the boundary, which must stay as sent);
// a part without "=" is the media type, stored under "type".
void SplitContentType(std::string_view value, std::map<std::string, std::string>& params);

}  // namespace pelorin
