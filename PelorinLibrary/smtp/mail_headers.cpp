/*
 * Builds the header pieces of an outgoing mail. ReadableText picks one charset for subject and
 * body together: it keeps them as EUC-KR when both fit it, otherwise it converts both from code
 * page 949 to UTF-8. MailDate formats a local time with its numeric zone offset. MessageId
 * combines the time, the process id, a counter and a random number. SubjectLines splits a
 * non-ASCII subject into base64 encoded words without cutting a character. The functions share no
 * state except MessageId's counter, so their call order does not matter.
 */
#include "PelorinLibrary/smtp/mail_headers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/core/codepage.h"

namespace pelorin {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes full three-byte groups first, then pads a one- or two-byte tail with '='. For example,
// the single byte 'M' (0x4D) gives n = 0x4D0000, which yields indexes 19 and 16, so the output is
// "TQ==".
std::string base64(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                           (unsigned char)bytes[i + 2];
        out += {kBase64[n >> 18], kBase64[n >> 12 & 63], kBase64[n >> 6 & 63], kBase64[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16;
        out += {kBase64[n >> 18], kBase64[n >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {kBase64[n >> 18], kBase64[n >> 12 & 63], kBase64[n >> 6 & 63], '='};
    }
    return out;
}

// Tab, DEL and every byte of 0x80 or above count as not printable, so any of them forces encoded
// words. An empty subject passes.
bool printableAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// A character that may stand in the domain of a Message-ID.
bool domainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// The bytes of the character that starts at `at`: a UTF-8 sequence by its
// lead byte, a double-byte character of EUC-KR by its high bit.
size_t charWidth(const std::string& text, size_t at, bool utf8) {
    // In UTF-8 a continuation byte (0x80 to 0xBF) counts as width 1. In EUC-KR any byte of 0x81 or
    // above starts a two-byte character.
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t width = 1;
    if (utf8)
        width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    else if (lead >= 0x81)
        width = 2;
    // Clamped to the bytes left, so a truncated last character never reads past the end. The width
    // is always at least 1, so callers always advance.
    return std::min(width, text.size() - at);
}

}  // namespace

MailText ReadableText(const std::string& subject, const std::string& body) {
    namespace codepage = platform::codepage;
    // Both texts must pass, because one Content-Type charset covers subject and body alike.
    if (codepage::isEucKr(subject) && codepage::isEucKr(body)) return {"EUC-KR", subject, body};
    return {"UTF-8", codepage::cp949ToUtf8(subject), codepage::cp949ToUtf8(body)};
}

std::string MailDate(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is in seconds. For example, 32400 seconds gives 540 minutes, which prints as
    // +0900, and -12600 seconds gives -210 minutes, which prints as -0330.
    const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
    const long size = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', size / 60,
                  size % 60);
    return text;
}

std::string MessageId(const char* from) {
    // Shared by all threads and atomic, so two ids made in the same second by one process still
    // differ.
    static std::atomic<unsigned> count{0};
    std::string domain;
    // Takes the text after the last '@' and copies it up to the first '>' or any other character
    // that cannot stand in a domain.
    if (const char* at = from ? std::strrchr(from, '@') : nullptr) {
        for (const char* p = at + 1; *p && *p != '>' && domainChar(*p); ++p) domain.push_back(*p);
    }
    // A domain that is empty, or that starts or ends with a dot, is replaced.
    if (domain.empty() || domain.front() == '.' || domain.back() == '.') domain = "localhost";
    std::random_device random;
    char text[128];
    std::snprintf(text, sizeof text, "<%lld.%d.%u.%08x@",
                  static_cast<long long>(std::time(nullptr)), static_cast<int>(getpid()), ++count,
                  random());
    return text + domain + ">";
}

std::vector<std::string> SubjectLines(const std::string& subject, const char* charset) {
    if (printableAscii(subject)) return {"Subject: " + subject};
    // 33 bytes make 44 base64 characters: with "=?EUC-KR?B?", "?=" and
    // "Subject: " the first line has 66 characters, the others 58.
    constexpr size_t kPieceBytes = 33;
    const bool utf8 = std::string_view(charset) == "UTF-8";
    std::vector<std::string> lines;
    size_t i = 0;
    // Each piece takes whole characters while the piece stays within 33 bytes. For example, with
    // two-byte EUC-KR characters a piece holds 16 characters (32 bytes), because a 17th would make
    // 34 bytes. Three-byte UTF-8 syllables fit exactly 11 to a piece.
    while (i < subject.size()) {
        size_t end = i;
        while (end < subject.size()) {
            const size_t width = charWidth(subject, end, utf8);
            if (end - i + width > kPieceBytes) break;
            end += width;
        }
        const std::string word =
            std::string("=?") + charset + "?B?" + base64(subject.substr(i, end - i)) + "?=";
        // Only the first encoded word carries "Subject: ". Each later line starts with a space,
        // which marks it as a continuation of the header.
        lines.push_back((lines.empty() ? "Subject: " : " ") + word);
        i = end;
    }
    return lines;
}

}  // namespace pelorin
