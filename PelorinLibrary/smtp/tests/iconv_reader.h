// Reads a received mail as mutt and many other mail readers do: the charset
// labels go to the C library's converter (iconv_open), which must know them
// and decode every byte.
#pragma once

#include <optional>
#include <string>

#include "PelorinLibrary/smtp/tests/local_servers.h"

namespace smtp_test {

// The bytes in the MIME charset `label` as UTF-8; nothing when iconv does not
// know the label or cannot decode a byte.
inline std::optional<std::string> iconvDecode(const std::string& label, const std::string& bytes) {
    return iconvConvert("UTF-8", label.c_str(), bytes);
}

inline std::string base64Decode(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const size_t value = digits.find(c);
        if (value == std::string::npos) continue;  // "=" and anything else
        bits = bits << 6 | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>(bits >> count & 0xFF));
        }
    }
    return out;
}

// A received mail (CR LF lines) as a reader shows it, in UTF-8.
struct ReadMail {
    std::string charset;  // the Content-Type's label
    std::string subject;
    std::string body;
};

// The subject's encoded words ("=?label?B?...?=", one per folded line) and
// the body decoded with iconv under their labels; nothing when a label is
// unknown to iconv or a byte does not decode.
inline std::optional<ReadMail> readWithIconv(const std::string& mail) {
    const size_t headEnd = mail.find("\r\n\r\n");
    if (headEnd == std::string::npos) return std::nullopt;
    const std::string head = "\r\n" + mail.substr(0, headEnd + 2);
    ReadMail read;
    const size_t label = head.find("charset=");
    if (label == std::string::npos) return std::nullopt;
    read.charset = head.substr(label + 8, head.find("\r\n", label) - label - 8);
    const auto body = iconvDecode(read.charset, mail.substr(headEnd + 4));
    if (!body) return std::nullopt;
    read.body = *body;

    size_t at = head.find("\r\nSubject: ");
    if (at == std::string::npos) return std::nullopt;
    at += 11;
    for (;;) {  // the subject's line and the folded lines after it
        const size_t end = head.find("\r\n", at);
        const std::string value = head.substr(at, end - at);
        if (value.rfind("=?", 0) != 0) {
            read.subject += value;
        } else {
            const size_t q1 = value.find('?', 2);
            const size_t q2 = value.find('?', q1 + 1);
            const size_t close = value.rfind("?=");
            const auto piece = iconvDecode(value.substr(2, q1 - 2),
                                           base64Decode(value.substr(q2 + 1, close - q2 - 1)));
            if (!piece) return std::nullopt;
            read.subject += *piece;
        }
        if (head.compare(end + 2, 1, " ") != 0) break;
        at = end + 3;
    }
    return read;
}

}  // namespace smtp_test
