// The header lines every mail program needs to read a mail that the SMTP
// client sends: its date, a Message-ID, the MIME version, the character set
// of its code page 949 text, and a subject that is not ASCII as encoded words.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace pelorin {

// The name mail programs give code page 949 (a superset of EUC-KR).
inline constexpr const char* kMailCharset = "ks_c_5601-1987";

// "Sun, 13 Dec 2026 10:20:30 +0900": `when` in local time with its offset,
// in English whatever the process's locale.
std::string MailDate(std::time_t when);

// "<time.pid.count.random@domain>", the domain taken from the sender's
// address ("localhost" when it has none that may stand there).
std::string MessageId(const char* from);

// The subject's header line(s) without line ends: "Subject: " and the text
// as it is when it is printable ASCII, else as base64 encoded words, one per
// line of at most 76 characters (folded with a space),
// never splitting a double-byte character.
std::vector<std::string> SubjectLines(const std::string& subject);

}  // namespace pelorin
