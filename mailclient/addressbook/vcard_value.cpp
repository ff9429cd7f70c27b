/*
 * Decodes single vCard values. The quoted-printable and base64 transfer encodings become raw
 * bytes, and raw bytes become UTF-8 through an explicit charset or by choosing between UTF-8 and
 * CP949. Structured values are split at ';', and text values have their backslash escapes
 * resolved. splitComponents leaves escapes in place so unescapeText can then be applied to each
 * component on its own.
 */
#include "mailclient/addressbook/vcard_value.h"

#include "platform/core/codepage.h"
#include "platform/core/digit_values.h"

namespace wab::vcard {
namespace {

// vCard writers also use the URL-safe "-" and "_".
int base64Value(char c) {
    if (c == '-') return 62;
    if (c == '_') return 63;
    // A negative result means "not a digit", which decodeBase64 skips.
    return platform::Base64DigitValue(c);
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets how many continuation bytes follow: none below 0x80, one for
        // 110xxxxx, two for 1110xxxx, three for 11110xxx. Any other lead, 0xC0 or 0xC1, or a
        // sequence that runs past the end fails. E.g. 0xC3 0xA9 passes, while 0xC3 0x41 fails.
        size_t extra = c < 0x80           ? 0
                       : (c >> 5) == 0x6  ? 1
                       : (c >> 4) == 0xE  ? 2
                       : (c >> 3) == 0x1E ? 3
                                          : 99;
        if (extra == 99 || (extra == 1 && c < 0xC2) || i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string decodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // "=41" becomes 'A'. An "=" as the very last character is a soft break and is dropped; any
        // other "=" without two hex digits after it is kept as it is.
        if (i + 2 < text.size() && platform::HexDigitValue(text[i + 1]) >= 0 &&
            platform::HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(platform::HexDigitValue(text[i + 1]) * 16 +
                                     platform::HexDigitValue(text[i + 2]));
            i += 2;
        } else if (i + 1 == text.size()) {
            // A soft break left at the end of the value.
        } else {
            out += '=';
        }
    }
    return out;
}

std::string decodeBase64(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = base64Value(c);
        // Four digits give 24 bits and so 3 bytes; fewer than 8 bits left over at the end are
        // dropped.
        if (v < 0) continue;  // padding, white space
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string toUtf8(std::string_view bytes, std::string_view charset) {
    // An explicit charset wins even when the bytes are valid UTF-8. Without one, valid UTF-8
    // passes unchanged and anything else goes through cp949ToUtf8.
    if (!charset.empty()) return platform::codepage::decodeToUtf8(charset, bytes);
    if (isValidUtf8(bytes)) return std::string(bytes);
    return platform::codepage::cp949ToUtf8(bytes);
}

std::vector<std::string> splitComponents(std::string_view value) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        // An escaped pair is copied as it is, so "\;" does not split. "a;b;;" gives a, b and two
        // empty components.
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

std::string unescapeText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            // "\n" or "\N" becomes a newline, any other escaped character stands for itself, and a
            // lone backslash at the end is kept.
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace wab::vcard
