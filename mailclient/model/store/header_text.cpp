/*
 * Turns raw header values into UTF-8 text. unfoldHeader first joins folded lines, and
 * readEncodedWord recognises each RFC 2047 "=?charset?B|Q?payload?=" word, decodes its payload
 * with decodeBase64 or decodeQ and converts the bytes through charsetToUtf8. Undecoded runs go
 * through bytesToUtf8, which keeps valid UTF-8 and reads anything else as CP949. decodeHeaderText
 * yields display text, while headerToUtf8 keeps the encoded-word form but re-encodes it as UTF-8
 * Base64, so an address parser still sees the original syntax.
 */
#include "mailclient/model/store/header_text.h"
#include "mailclient/model/store/charset_text.h"

#include "platform/core/codepage.h"
#include "platform/core/digit_values.h"

#include <cctype>
#include <optional>

namespace mailclient::store {
namespace {

// Characters whose digit value is negative (padding, line breaks, stray bytes) are skipped. Each
// byte is emitted as soon as 8 bits have gathered, and fewer than 8 leftover bits are dropped. For
// example, digits 16 and 16 give 12 bits, so one byte of value 65 is emitted and 4 bits wait. Bits
// shifted past the top of `buffer` are harmless, because only the low 8 bits below `bits` are ever
// taken.
std::string decodeBase64(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = platform::Base64DigitValue(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// Q encoding, where "_" is a space and "=" with two hex digits is one byte: "=41" gives byte 65.
// An "=" not followed by two hex digits, including one within the last two characters, is copied
// as it is.
std::string decodeQ(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && platform::HexDigitValue(text[i + 1]) >= 0 &&
                   platform::HexDigitValue(text[i + 2]) >= 0) {
            out += char(platform::HexDigitValue(text[i + 1]) * 16 +
                        platform::HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

struct EncodedWord {
    std::size_t end;   // one past the closing "?="
    std::string utf8;  // the decoded text
};

// Reads "=?charset?X?text?=" starting at `pos`; nothing when it is not one.
std::optional<EncodedWord> readEncodedWord(std::string_view s, std::size_t pos) {
    // The encoding must be a single character between the second and third "?", and the closing
    // "?=" is searched for only after that third "?", so a "?=" inside the charset cannot end the
    // word.
    if (s.compare(pos, 2, "=?") != 0) return std::nullopt;
    std::size_t q1 = s.find('?', pos + 2);
    if (q1 == std::string_view::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return std::nullopt;
    std::size_t close = s.find("?=", q1 + 3);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view charset = s.substr(pos + 2, q1 - pos - 2);
    if (auto star = charset.find('*'); star != std::string_view::npos)
        charset = charset.substr(0, star);  // RFC 2231 language suffix
    char encoding = char(std::toupper(static_cast<unsigned char>(s[q1 + 1])));
    std::string_view payload = s.substr(q1 + 3, close - q1 - 3);
    // A payload containing a space is not an encoded word, so the whole "=?...?=" stays plain
    // text.
    if (payload.find(' ') != std::string_view::npos) return std::nullopt;
    std::string bytes;
    if (encoding == 'B')
        bytes = decodeBase64(payload);
    else if (encoding == 'Q')
        bytes = decodeQ(payload);
    else
        return std::nullopt;
    // `end` lets the caller resume right after "?=".
    return EncodedWord{close + 2, charsetToUtf8(charset, bytes)};
}

// Standard Base64 with padding: three bytes give four characters. A leftover single byte gives two
// characters and "==", and two leftover bytes give three characters and "=", so 4 input bytes
// become 8 characters.
std::string encodeBase64(std::string_view bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool isBlank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

}  // namespace

// The lead byte decides how many continuation bytes follow: 110xxxxx needs one, 1110xxxx two and
// 11110xxx three. A stray continuation byte or 11111xxx used as a lead is rejected, as is a
// sequence that runs past the end.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For an ASCII byte the added 1 makes the bound never trip; otherwise the check fails when
        // the last continuation byte would lie at or beyond the end.
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

std::string bytesToUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return platform::codepage::cp949ToUtf8(bytes);
}

std::string unfoldHeader(std::string_view raw) {
    // Values without line breaks are only trimmed, which skips the character-by-character copy
    // below.
    if (raw.find_first_of("\r\n") == std::string_view::npos) {
        // One line (most values): only the blanks around it go.
        std::size_t b = raw.find_first_not_of(" \t");
        if (b == std::string_view::npos) return {};
        return std::string(raw.substr(b, raw.find_last_not_of(" \t") - b + 1));
    }
    std::string out;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r' || c == '\n') {
            // A fold: the line break and the whitespace after it become one space.
            while (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t' ||
                                          raw[i + 1] == '\r' || raw[i + 1] == '\n'))
                ++i;
            pendingSpace = true;
            continue;
        }
        if (pendingSpace) {
            // No space is added at the very start or after a blank already copied, so "a \r\n b"
            // gives "a b" rather than two spaces.
            if (!out.empty() && out.back() != ' ' && out.back() != '\t') out += ' ';
            pendingSpace = false;
        }
        out += c;
    }
    std::size_t b = out.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = out.find_last_not_of(" \t");
    return out.substr(b, e - b + 1);
}

std::string decodeHeaderText(std::string_view raw) {
    std::string s = unfoldHeader(raw);
    std::string out;
    // Raw bytes are gathered and converted together, so a multi-byte CP949 or UTF-8 character is
    // never split between conversions.
    std::string plain;  // undecoded run, converted as a whole
    bool lastWasEncoded = false;
    std::size_t gapStart = std::string::npos;
    std::size_t i = 0;
    auto flushPlain = [&] {
        out += bytesToUtf8(plain);
        plain.clear();
    };
    while (i < s.size()) {
        if (auto word = readEncodedWord(s, i)) {
            // Whitespace between two encoded words is dropped.
            if (lastWasEncoded && gapStart != std::string::npos &&
                isBlank(std::string_view(s).substr(gapStart, i - gapStart))) {
                // Since the last encoded word, `plain` holds exactly the blanks from `gapStart` to
                // here, so erasing that many bytes joins the two decoded words directly.
                plain.erase(plain.size() - (i - gapStart));
            }
            flushPlain();
            out += word->utf8;
            i = word->end;
            lastWasEncoded = true;
            gapStart = i;
            continue;
        }
        // Any non-blank character between words means the next encoded word is not adjacent, so
        // the whitespace before it is kept.
        if (s[i] != ' ' && s[i] != '\t') {
            lastWasEncoded = false;
            gapStart = std::string::npos;
        }
        plain += s[i++];
    }
    flushPlain();
    return out;
}

std::string headerToUtf8(std::string_view s) {
    // Without "=?" there can be no encoded word, and the whole value is converted at once.
    if (s.find("=?") == std::string_view::npos) return bytesToUtf8(s);
    std::string out;
    std::string plain;
    std::size_t i = 0;
    while (i < s.size()) {
        // Encoded words start with "=?": the text up to the next one is plain.
        const std::size_t next = s.find("=?", i);
        if (next == std::string_view::npos) {
            plain += s.substr(i);
            break;
        }
        plain += s.substr(i, next - i);
        i = next;
        if (auto word = readEncodedWord(s, i)) {
            out += bytesToUtf8(plain);
            plain.clear();
            out += "=?UTF-8?B?" + encodeBase64(word->utf8) + "?=";
            i = word->end;
            continue;
        }
        // An "=?" that is not an encoded word is kept literally; advancing one byte makes the next
        // search start after its "=".
        plain += s[i++];
    }
    if (out.empty()) return bytesToUtf8(plain);
    out += bytesToUtf8(plain);
    return out;
}

}  // namespace mailclient::store
