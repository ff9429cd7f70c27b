// Text of a MIME charset turned into UTF-8. Most mail is plain ASCII in a
// charset that keeps ASCII bytes as they are; such text needs no converter
// (opening one costs more than reading a whole body). Everything else goes
// through the system's code-page conversion.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/codepage.h"

namespace mailclient::store {

using platform::codepage::isAscii;

// True for the charsets whose bytes 0x00 to 0x7F are ASCII (not UTF-7,
// UTF-16, the ISO-2022 family, Shift_JIS or JOHAB, whose 0x5C is a currency
// sign, and so on).
bool keepsAscii(std::string_view charset);

// platform::codepage::decodeToUtf8, without a converter for ASCII text in a
// charset that keeps ASCII.
std::string charsetToUtf8(std::string_view charset, std::string_view bytes);

}  // namespace mailclient::store
