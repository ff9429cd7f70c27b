// Copying texts in the system code page into callers' fixed buffers.
#pragma once

#include <cstdint>
#include <string_view>

namespace mailclient::mapi {

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary of code page 949 (a lead byte 0x81-0xFE takes the next
// byte with it).
std::size_t cp949PrefixLength(std::string_view text, std::size_t limit);

// Copies as much of `text` as fits into `buffer` of `size` bytes together with
// a terminating zero, never a half character. Returns the number of text bytes
// copied, or -1 (buffer untouched) when there is no buffer or no room for the
// zero.
int32_t copyCut(std::string_view text, char* buffer, int32_t size);

}  // namespace mailclient::mapi
