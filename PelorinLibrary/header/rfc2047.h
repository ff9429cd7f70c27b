// Decoding of RFC 2047 encoded words ("=?charset?B?...?=", "=?charset?Q?...?=").
#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// Decodes every encoded word of `text` into `decoded`, converting its bytes
// from the word's charset to the system code page (unmappable characters
// become "?"); other text is copied as it is. White space between two
// encoded words is dropped, so a character split across two words survives.
// A "=?" that does not open a complete word is plain text. An encoding other
// than B or Q decodes to nothing. Returns false (leaving `decoded` alone)
// for a text shorter than 2 bytes.
bool DecodeRfc2047(std::string_view text, std::string& decoded);

// The bytes of one word's encoded text.
std::string DecodeBase64Word(std::string_view encoded);
std::string DecodeQuotedWord(std::string_view encoded);

}  // namespace pelorin
