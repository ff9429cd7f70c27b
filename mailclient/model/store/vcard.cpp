/*
 * Reads and writes contact cards in the vCard line format. parseVCard first joins folded lines,
 * then reduces each line's property name to its bare form, unescapes the value and turns it into
 * UTF-8 with bytesToUtf8. It keeps the first FN and every EMAIL until END. writeVCard builds a 3.0
 * card with CRLF line ends and escapes each value with escape; unescape reverses that escaping for
 * newlines, commas, semicolons and backslashes.
 */
#include "mailclient/model/store/vcard.h"

#include "mailclient/model/store/header_text.h"

#include <strings.h>

namespace mailclient::store {
namespace {

// A backslash takes the next character as it is, except n or N, which become a newline: "a\,b"
// gives "a,b". A backslash that ends the value is kept.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            out += (n == 'n' || n == 'N') ? '\n' : n;
        } else {
            out += value[i];
        }
    }
    return out;
}

// A newline becomes the two characters \n, so the value stays on one line; comma, semicolon and
// backslash get a backslash in front.
std::string escape(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == ',' || c == ';' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

Contact parseVCard(std::string_view text) {
    // Unfold: a line that starts with a space or tab continues the previous one.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // After the last line, eol + 1 passes the text's end and the loop stops; a text with no final
    // newline still gives its last line.
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string line(text.substr(pos, eol - pos));
        // Both CRLF and bare LF line ends are accepted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = eol + 1;
        // A continuation line with no line before it is kept as a line of its own.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
    }
    Contact contact;
    for (const std::string& line : lines) {
        std::size_t colon = line.find(':');
        // Lines without a colon, such as blank ones, carry no property and are skipped.
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Parameters go first, then the group: "item1.EMAIL;TYPE=INTERNET" becomes "item1.EMAIL"
        // and then "EMAIL".
        if (auto semi = name.find(';'); semi != std::string::npos) name.resize(semi);
        if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
        std::string value = bytesToUtf8(unescape(line.substr(colon + 1)));
        // Names are compared regardless of case, and only the first FN counts. END stops the loop,
        // so a second card in the same text is never read.
        if (strcasecmp(name.c_str(), "FN") == 0 && contact.fullName.empty())
            contact.fullName = value;
        else if (strcasecmp(name.c_str(), "EMAIL") == 0)
            contact.emails.push_back(value);
        else if (strcasecmp(name.c_str(), "END") == 0)
            break;
    }
    return contact;
}

std::string writeVCard(const Contact& contact) {
    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += "FN:" + escape(contact.fullName) + "\r\n";
    // The full name is written as the family part, with the other four parts of N empty.
    out += "N:" + escape(contact.fullName) + ";;;;\r\n";
    for (const std::string& email : contact.emails)
        out += "EMAIL;TYPE=INTERNET:" + escape(email) + "\r\n";
    out += "END:VCARD\r\n";
    return out;
}

}  // namespace mailclient::store
