// Header texts to UTF-8 with our own charset mapping.
//
// Korean mail often labels CP949 text as ks_c_5601-1987 or euc-kr, or carries
// raw 8-bit CP949 bytes in headers. GMime maps those labels to EUC-KR, which
// lacks the CP949-only syllables, so encoded words are decoded here through
// platform::codepage instead.
#pragma once

#include <string>
#include <string_view>

namespace mailclient::store {

// Unfolds a raw header value (drops CR and LF, collapses the folding
// whitespace) and trims it.
std::string unfoldHeader(std::string_view raw);

// Decodes an unstructured header value (Subject): RFC 2047 encoded words in
// any charset, raw 8-bit bytes as UTF-8 when valid, else as CP949.
std::string decodeHeaderText(std::string_view raw);

// Rewrites a structured header value (From, To) so that it is pure UTF-8:
// every encoded word is re-encoded as a UTF-8 encoded word and raw 8-bit
// bytes are converted, keeping the address syntax intact for a parser.
std::string headerToUtf8(std::string_view raw);

// True when the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// Bytes of unknown charset to UTF-8: kept when valid UTF-8, else read as CP949.
std::string bytesToUtf8(std::string_view bytes);

}  // namespace mailclient::store
