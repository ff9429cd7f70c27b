/*
 * Splits mbox text line by line, treating a "From " line as a separator only at the start of the
 * text or after an empty line. Also checks whether bytes open like a mail header.
 */
#include "mailclient/mapi/tool/mbox_reader.h"

#include <cctype>

namespace mailclient::tool {
namespace {

bool isQuotedFrom(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == '>') ++i;
    return i > 0 && line.substr(i, 5) == "From ";
}

}  // namespace

std::vector<std::string> splitMbox(std::string_view text) {
    std::vector<std::string> messages;
    std::string current;
    bool inMessage = false;
    // Starting true makes a "From " first line a separator. Lines of "\r\n" count as empty too.
    bool previousEmpty = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        std::string_view line = text.substr(pos, next - pos);
        pos = next;
        if (previousEmpty && line.substr(0, 5) == "From ") {
            // Only a bare "\n\n" ending is trimmed, and by one newline; a CRLF blank line before
            // the separator stays in the message.
            if (inMessage) {
                // The empty line before the separator belongs to the mbox.
                if (current.size() >= 2 && current.compare(current.size() - 2, 2, "\n\n") == 0)
                    current.pop_back();
                messages.push_back(std::move(current));
                current.clear();
            }
            inMessage = true;
            previousEmpty = false;
            continue;
        }
        if (!inMessage) {
            previousEmpty = line == "\n" || line == "\r\n";
            continue;  // text before the first separator is not a message
        }
        std::string_view content = line;
        // Only one ">" is removed however many precede "From ", so ">>From" becomes ">From".
        if (isQuotedFrom(content)) content.remove_prefix(1);
        current += content;
        previousEmpty = line == "\n" || line == "\r\n";
    }
    // The last message is kept even when it is empty, as happens for text that ends in a
    // separator.
    if (inMessage) messages.push_back(std::move(current));
    return messages;
}

std::string_view withoutEnvelopeLine(std::string_view bytes) {
    if (bytes.substr(0, 5) != "From ") return bytes;
    std::size_t eol = bytes.find('\n');
    // An envelope line with no newline leaves nothing.
    return eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
}

bool looksLikeMessage(std::string_view bytes) {
    std::string_view body = withoutEnvelopeLine(bytes);
    std::size_t eol = body.find('\n');
    std::string_view first = body.substr(0, eol);
    std::size_t colon = first.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        // Field names as mail writers use them: letters, digits and dashes.
        char c = first[i];
        // Underscores are accepted as well. Only the first line is examined, so a bare envelope
        // line with nothing after it fails.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace mailclient::tool
