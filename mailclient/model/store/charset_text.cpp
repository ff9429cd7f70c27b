/*
 * Converts text in a MIME charset to UTF-8. Pure-ASCII bytes come back unchanged when their
 * charset maps 0x00 to 0x7F to ASCII. All other text goes to the platform's code-page decoder.
 */
#include "mailclient/model/store/charset_text.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace mailclient::store {

bool keepsAscii(std::string_view charset) {
    // The name is lower-cased with quotes and spaces dropped, so "\"UTF-8\"" matches "utf-8".
    std::string name;
    for (char c : charset)
        if (c != '"' && c != '\'' && c != ' ')
            name += char(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::string_view kExact[] = {
        "us-ascii",      "ascii",  "utf-8",  "utf8",  "ks_c_5601-1987",
        "ks_c_5601",     "euc-kr", "euckr",  "cp949", "windows-949",
        "x-windows-949", "uhc",    "gb2312", "gbk",   "gb18030",
        "big5",          "euc-jp", "koi8-r", "koi8-u"};
    if (std::find(std::begin(kExact), std::end(kExact), name) != std::end(kExact)) return true;
    // iso-8859-1 to -16 and windows-1250 to -1258.
    auto startsWith = [&](std::string_view p) { return name.compare(0, p.size(), p) == 0; };
    // The first test takes any suffix after "iso-8859-" (e.g. "iso-8859-15"). The second needs
    // exactly one character after "windows-125" (e.g. "windows-1252").
    return (startsWith("iso-8859-") && name.size() > 9) ||
           (startsWith("windows-125") && name.size() == 12);
}

std::string charsetToUtf8(std::string_view charset, std::string_view bytes) {
    if (isAscii(bytes) && keepsAscii(charset)) return std::string(bytes);
    return platform::codepage::decodeToUtf8(charset, bytes);
}

}  // namespace mailclient::store
