// Text in the system code page (949) and the MIME charsets that mail carries.
//
// Deliverables keep text as UTF-16 (QString) or UTF-8 inside; everything that
// crosses the native library's boundary, the registry or a data file is 8-bit
// text in code page 949. Conversions never fail: characters that have no
// mapping become "?", and invalid input bytes become "?" (or U+FFFD when
// decoding to Unicode) without losing the text that follows.
#pragma once

#include <string>
#include <string_view>

namespace platform::codepage {

// The system code page of the stand-in Windows.
inline constexpr int kSystemCodePage = 949;

// True when no byte has its high bit set: ASCII is the same bytes in CP949,
// UTF-8 and most MIME charsets, and most mail text is ASCII.
bool isAscii(std::string_view bytes);

// True when the bytes are all ASCII or EUC-KR (KS X 1001) characters, as the
// C library's converter reads EUC-KR: code page 949 text that mail readers
// without the code page's extra syllables can decode.
bool isEucKr(std::string_view bytes);

std::string utf8ToCp949(std::string_view utf8);
std::string cp949ToUtf8(std::string_view cp949);
std::u16string cp949ToUtf16(std::string_view cp949);
std::string utf16ToCp949(std::u16string_view utf16);

// The iconv name to decode a MIME charset with: every alias of the Korean
// code pages (ks_c_5601-1987, ksc5601, euc-kr, uhc, windows-949, ...) maps to
// "CP949", since mail labelled euc-kr often carries CP949-only syllables.
// Other names are returned upper-cased; an empty name gives "".
std::string iconvNameForCharset(std::string_view charset);

// True when iconv can decode the charset (after alias mapping).
bool isKnownCharset(std::string_view charset);

// Decodes bytes in the given MIME charset to UTF-8. An unknown charset is
// decoded as CP949 (the system code page), as the mail client would; invalid
// sequences become U+FFFD.
std::string decodeToUtf8(std::string_view charset, std::string_view bytes);

}  // namespace platform::codepage
