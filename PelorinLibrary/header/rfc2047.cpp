/*
 * Turns RFC 2047 encoded words inside a header value into text of the system code page.
 * DecodeRfc2047 scans for "=?" and lets ParseWord cut each word into charset, encoding and text.
 * The text is decoded by DecodeBase64Word or DecodeQuotedWord, and the resulting bytes go to a
 * PendingBytes. PendingBytes collects consecutive bytes of one charset and converts them together
 * on Flush. Plain text between words is appended directly to the output, but only after a Flush,
 * so the output keeps the input's order.
 */
#include "PelorinLibrary/header/rfc2047.h"

#include <algorithm>

#include "PelorinLibrary/header/header_text.h"
#include "platform/core/codepage.h"
#include "platform/core/digit_values.h"

namespace pelorin {
namespace {

// Holds views into the scanned text, so it is valid only while that text lives. end is where the
// caller resumes scanning after a word it accepts.
struct EncodedWord {
    std::string_view charset;
    std::string_view encoding;
    std::string_view text;
    std::size_t end = 0;  // offset just past "?="
};

// Parses the word that starts with "=?" at `pos`; false when it is not one.
// `unclosed` is set when no "?=" follows at all, so no later word can close.
bool ParseWord(std::string_view s, std::size_t pos, EncodedWord& word, bool& unclosed) {
    // Three '?' positions delimit the word. For "=?utf-8?q?x?=" at 0, q1 is 7, q2 is 9 and close
    // is 11, which gives charset "utf-8", encoding "q", text "x" and end 13.
    std::size_t q1 = s.find('?', pos + 2);
    // When a delimiter is missing here, no later "=?" can supply one either. Setting unclosed
    // therefore stops the caller's search instead of retrying at every later "=?".
    if (q1 == std::string_view::npos) return unclosed = true, false;
    std::size_t q2 = s.find('?', q1 + 1);
    if (q2 == std::string_view::npos) return unclosed = true, false;
    std::size_t close = s.find("?=", q2 + 1);
    if (close == std::string_view::npos) return unclosed = true, false;
    word.charset = s.substr(pos + 2, q1 - pos - 2);
    word.encoding = s.substr(q1 + 1, q2 - q1 - 1);
    word.text = s.substr(q2 + 1, close - q2 - 1);
    word.end = close + 2;
    // Charset and encoding are single tokens; anything else is plain text.
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // A rejected word still has its fields and end filled in, but the caller ignores them and
    // steps past the "=?" only.
    if (std::any_of(word.charset.begin(), word.charset.end(), blank)) return false;
    if (std::any_of(word.encoding.begin(), word.encoding.end(), blank)) return false;
    return true;
}

// Also true for the empty string, so two words with nothing between them join as well.
bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

// Tests only the high bit of each byte.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Charsets whose ASCII range is not ASCII: their bytes always need iconv.
bool IsWideCharset(std::string_view charset) {
    // Six characters cover the longest prefixes tested ("utf-16", "utf-32"), and substr copes with
    // shorter names. The copy goes through LowerAsciiInPlace because every prefix below is
    // lowercase.
    std::string name(charset.substr(0, 6));
    LowerAsciiInPlace(name);
    return name.starts_with("utf-16") || name.starts_with("utf-32") || name.starts_with("utf-7") ||
           name.starts_with("ucs");
}

// Decoded bytes waiting for conversion: adjacent words of one charset are
// converted together so that a character split between them is kept whole.
class PendingBytes {
public:
    // Keeps a reference to the output string, so it must not outlive it; DecodeRfc2047 creates
    // both in one scope.
    explicit PendingBytes(std::string& out) : out_(out) {}
    void Add(std::string_view charset, std::string_view bytes) {
        // RFC 2231 allows a language after the charset: "utf-8*ko".
        charset = charset.substr(0, charset.find('*'));
        // A change of charset, compared ignoring case, converts what is already buffered first, so
        // bytes of two charsets are never converted as one run.
        if (!bytes_.empty() && !EqualsIgnoreCase(charset, charset_)) Flush();
        charset_.assign(charset);
        bytes_.append(bytes);
    }
    void Flush() {
        if (bytes_.empty()) return;
        // ASCII bytes in an ASCII-compatible charset are copied unconverted. Everything else
        // passes through decodeToUtf8 and then utf8ToCp949.
        if (IsAscii(bytes_) && !IsWideCharset(charset_)) {
            out_.append(bytes_);
        } else {
            out_.append(platform::codepage::utf8ToCp949(
                platform::codepage::decodeToUtf8(charset_, bytes_)));
        }
        // The charset is left in place, but the next Add overwrites it.
        bytes_.clear();
    }

private:
    std::string& out_;
    std::string charset_;
    std::string bytes_;
};

}  // namespace

// Accumulates 6 bits per valid digit and emits a byte once 8 or more are pending. For "QQ==", each
// Q is worth 16; after the second Q, bits is 1040 and count is 12, so the byte (1040 >> 4) & 0xFF
// = 0x41 is emitted. Any leftover bits below a byte are dropped.
std::string DecodeBase64Word(std::string_view encoded) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : encoded) {
        // Padding ends the word; anything after it is ignored.
        if (c == '=') break;
        int v = platform::Base64DigitValue(c);
        if (v < 0) continue;
        // High bits shift out of the unsigned value without harm, because only bits count through
        // count+7 (always below 14) are ever read.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// "=XX" with two hex digits becomes that byte, '_' becomes a space, and everything else is copied.
// For example, "a=41_b" gives "aA b".
std::string DecodeQuotedWord(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '=') {
            // The condition i + 2 < size requires both hex digits to lie inside the text. A '='
            // among the last two bytes fails it and is dropped, as is "=z" in "a=zb", which gives
            // "azb".
            if (i + 2 < encoded.size() && platform::HexDigitValue(encoded[i + 1]) >= 0 &&
                platform::HexDigitValue(encoded[i + 2]) >= 0) {
                out.push_back(static_cast<char>(platform::HexDigitValue(encoded[i + 1]) * 16 +
                                                platform::HexDigitValue(encoded[i + 2])));
                i += 2;
            }
            continue;  // a lone "=" is dropped
        }
        out.push_back(c == '_' ? ' ' : c);
    }
    return out;
}

bool DecodeRfc2047(std::string_view text, std::string& decoded) {
    // Leaves decoded untouched on this path.
    if (text.size() < 2) return false;
    std::string out;
    PendingBytes pending(out);
    // plainStart is the first byte not yet copied. afterWord records whether any word has been
    // taken. noMoreWords is set by ParseWord once no closing "?=" can follow.
    std::size_t plainStart = 0;
    bool afterWord = false;
    bool noMoreWords = false;
    std::size_t pos = 0;
    while (!noMoreWords && (pos = text.find("=?", pos)) != std::string_view::npos) {
        EncodedWord word;
        if (!ParseWord(text, pos, word, noMoreWords)) {
            // Only the "=?" is skipped, so a real word that starts inside a rejected one is still
            // found. plainStart is unchanged, so the skipped bytes are copied with the next plain
            // run.
            pos += 2;
            continue;
        }
        std::string_view between = text.substr(plainStart, pos - plainStart);
        // Blank-only text between two words is skipped, so the second word's bytes join the
        // pending run. Any other text flushes the pending bytes first. Text before the first word
        // is always copied, even when it is blank.
        if (!(afterWord && IsBlank(between))) {
            pending.Flush();
            out.append(between);
        }
        // An encoding other than B or Q adds no bytes but still counts as a word for the blank
        // rule. For example, "a =?utf-8?x?abc?= b" becomes "a  b".
        if (EqualsIgnoreCase(word.encoding, "b"))
            pending.Add(word.charset, DecodeBase64Word(word.text));
        else if (EqualsIgnoreCase(word.encoding, "q"))
            pending.Add(word.charset, DecodeQuotedWord(word.text));
        afterWord = true;
        pos = plainStart = word.end;
    }
    // Flushes before the tail is appended, so the decoded bytes come ahead of the trailing text.
    pending.Flush();
    out.append(text.substr(plainStart));
    decoded = std::move(out);
    return true;
}

}  // namespace pelorin
