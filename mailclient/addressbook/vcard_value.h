// Decoding of one vCard property value: transfer encodings, charsets and the
// backslash escapes of text values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wab::vcard {

std::string decodeQuotedPrintable(std::string_view text);
std::string decodeBase64(std::string_view text);
// Bytes in the named charset to UTF-8; with no charset, UTF-8 stays as it
// is and anything else is read as the system code page (older Korean
// exports write CP949 without saying so).
std::string toUtf8(std::string_view bytes, std::string_view charset);
// Splits a structured value at unescaped ';' (N, ORG).
std::vector<std::string> splitComponents(std::string_view value);
// Resolves \\, \, \; and \n.
std::string unescapeText(std::string_view value);

}  // namespace wab::vcard
