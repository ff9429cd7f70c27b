/*
 * Turns HTML into text in one forward pass. Ordinary characters are copied, tags are skipped, five
 * named entities are decoded and white space is collapsed. No element tree is built, so nesting
 * and attributes play no part.
 */
#include "platform/core/html_text.h"

#include <strings.h>

#include <cstring>
#include <utility>

namespace platform {

std::string htmlToText(std::string_view html) {
    std::string out;
    std::size_t i = 0;
    auto startsWithNoCase = [&](std::size_t at, const char* word) {
        std::size_t n = std::strlen(word);
        return at + n <= html.size() && strncasecmp(html.data() + at, word, n) == 0;
    };
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            // After <script, <style or <head, i jumps to the matching "</name", dropping the
            // content. The code below then skips that closing tag up to its '>'. With no closing
            // tag, everything after is dropped.
            for (const char* skip : {"script", "style", "head"}) {
                if (startsWithNoCase(i + 1, skip)) {
                    std::string close = std::string("</") + skip;
                    std::size_t j = i;
                    while (j < html.size() && !startsWithNoCase(j, close.c_str())) ++j;
                    i = j;
                    break;
                }
            }
            // These are prefix matches against the tag name, so "<br>", "<BR/>" and any closing
            // tag starting with h all count.
            bool lineBreak = startsWithNoCase(i + 1, "br") || startsWithNoCase(i + 1, "/p") ||
                             startsWithNoCase(i + 1, "/div") || startsWithNoCase(i + 1, "/tr") ||
                             startsWithNoCase(i + 1, "/h");
            std::size_t end = html.find('>', i);
            // A tag with no closing '>' swallows the rest of the input.
            i = end == std::string_view::npos ? html.size() : end + 1;
            if (lineBreak) out += "\r\n";
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = {
                {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
            bool done = false;
            for (const auto& [entity, text] : entities) {
                // Matching ignores letter case and needs the semicolon. Any other '&' falls
                // through and is copied as is.
                if (startsWithNoCase(i, entity)) {
                    out += text;
                    i += std::strlen(entity);
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        // A space is dropped when the output already ends in a space or a line break. For example,
        // "a \n\t b" becomes "a b". A space at the very start is kept.
        if (c == ' ' && !out.empty() && (out.back() == ' ' || out.back() == '\n')) {
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace platform
