// The header lines every mail program needs to read a mail that the SMTP
// client sends: its date, a Message-ID, the MIME version, the character set
// of its text, and a subject that is not ASCII as encoded words.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace pelorin {

// A mail's subject and body in the character set it goes out in.
struct MailText {
    const char* charset;  // "EUC-KR" or "UTF-8"
    std::string subject;
    std::string body;
};

// The code page 949 subject and body labelled with a charset that every mail
// reader decodes: as they are under EUC-KR when every character of both is in
// it, else both converted to UTF-8. The code page's own names
// (ks_c_5601-1987) are unknown to the C library's converter that many
// readers use, and its extra syllables (똠, 햏) are not in EUC-KR.
MailText ReadableText(const std::string& subject, const std::string& body);

// "Sun, 13 Dec 2026 10:20:30 +0900": `when` in local time with its offset,
// in English whatever the process's locale.
std::string MailDate(std::time_t when);

// "<time.pid.count.random@domain>", the domain taken from the sender's
// address ("localhost" when it has none that may stand there).
std::string MessageId(const char* from);

// The subject's header line(s) without line ends: "Subject: " and the text
// as it is when it is printable ASCII, else as base64 encoded words in the
// charset, one per line of at most 76 characters (folded with a space),
// never splitting a character.
std::vector<std::string> SubjectLines(const std::string& subject, const char* charset);

}  // namespace pelorin
