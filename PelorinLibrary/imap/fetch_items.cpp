/*
 * Turns a FETCH item argument into FetchItem records, and builds header section text from a
 * message's header. ParseFetchItems strips an outer parenthesis pair, splits at spaces outside
 * brackets and classifies each piece. ParseSection splits a BODY section again, this time keeping
 * a parenthesised field list whole. AppendHeaderSection then picks header lines using the
 * allHeaders flag and the wanted names that ParseSection filled in.
 */
#include "PelorinLibrary/imap/fetch_items.h"

#include "PelorinLibrary/header/header_text.h"

namespace pelorin {
namespace {

bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    const std::string_view start(prefix);
    return text.size() >= start.size() &&
           EqualsIgnoreCase(std::string_view(text).substr(0, start.size()), start);
}

// The header name of a header line ("" for a continuation line).
std::string_view HeaderName(std::string_view line) {
    // Lines starting with a blank continue the previous header, and lines without a colon have no
    // name; both give an empty name.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return {};
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return TrimBlanks(line.substr(0, colon));
}

FetchItem ParseSection(const std::string& item, bool peek) {
    FetchItem parsed;
    parsed.kind = FetchItem::Kind::kSection;
    parsed.peek = peek;
    const std::size_t open = item.find('[');
    const std::size_t close = item.rfind(']');
    // With no ']' after the '[' the section is empty, so the item is taken as the whole message.
    const std::string section = close != std::string::npos && close > open
                                    ? item.substr(open + 1, close - open - 1)
                                    : std::string();
    // "BODY.PEEK[" is 10 characters, so "BODY.PEEK[HEADER]" is labelled "BODY[HEADER] ": a peek is
    // answered under the plain BODY name.
    parsed.label = (peek ? "BODY[" + item.substr(10) : item) + " ";
    parsed.wholeMessage = section.empty();
    if (section.empty()) return parsed;
    // "HEADER.FIELDS (FROM TO)" splits into "HEADER.FIELDS" and "(FROM TO)". Any other kind, such
    // as TEXT or HEADER.FIELDS.NOT, sets neither flag, while wholeMessage stays false.
    const std::vector<std::string> pieces = SplitOutside(section, '(', ')');
    const std::string kind = pieces.empty() ? std::string() : pieces[0];
    parsed.allHeaders = EqualsIgnoreCase(kind, "HEADER");
    parsed.someHeaders = EqualsIgnoreCase(kind, "HEADER.FIELDS");
    if (parsed.someHeaders && pieces.size() > 1) {
        std::string list = pieces[1];
        if (!list.empty() && list.front() == '(') list.erase(0, 1);
        if (!list.empty() && list.back() == ')') list.pop_back();
        // With '\0' as both open and close, no character groups, so the names split at every
        // space; any quotes around a name are then removed.
        for (std::string name : SplitOutside(list, '\0', '\0')) {
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            parsed.wanted.push_back(name);
        }
    }
    return parsed;
}

FetchItem ParseItem(const std::string& item) {
    using Kind = FetchItem::Kind;
    FetchItem parsed;
    // Names are matched whole, in any letter case, and an item matching none of them stays kOther.
    // "BODY.PEEK[" does not start with "BODY[", so the two prefix tests never overlap.
    if (EqualsIgnoreCase(item, "UID"))
        parsed.kind = Kind::kUid;
    else if (EqualsIgnoreCase(item, "FLAGS"))
        parsed.kind = Kind::kFlags;
    else if (EqualsIgnoreCase(item, "INTERNALDATE"))
        parsed.kind = Kind::kInternalDate;
    else if (EqualsIgnoreCase(item, "RFC822.SIZE"))
        parsed.kind = Kind::kSize;
    else if (EqualsIgnoreCase(item, "RFC822"))
        parsed.kind = Kind::kRfc822;
    else if (EqualsIgnoreCase(item, "ENVELOPE"))
        parsed.kind = Kind::kEnvelope;
    else if (StartsWithIgnoreCase(item, "BODY["))
        parsed = ParseSection(item, false);
    else if (StartsWithIgnoreCase(item, "BODY.PEEK["))
        parsed = ParseSection(item, true);
    return parsed;
}

}  // namespace

std::vector<std::string> SplitOutside(const std::string& text, char open, char close) {
    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    for (char c : text) {
        if (c == open) ++depth;
        // A close with no open before it is ignored, so depth never goes below zero. Runs of
        // spaces give no empty pieces: "(A B)  C" gives "(A B)" and "C".
        if (c == close && depth > 0) --depth;
        if (c == ' ' && depth == 0) {
            if (!current.empty()) pieces.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::vector<FetchItem> ParseFetchItems(const std::string& items) {
    // Only a pair at both ends is stripped, so "(UID FLAGS)" becomes "UID FLAGS". Splitting
    // outside brackets keeps "BODY[HEADER.FIELDS (FROM TO)]" as one item.
    const bool listed = items.size() >= 2 && items.front() == '(' && items.back() == ')';
    const std::string inside = listed ? items.substr(1, items.size() - 2) : items;
    std::vector<FetchItem> parsed;
    for (const std::string& item : SplitOutside(inside, '[', ']'))
        parsed.push_back(ParseItem(item));
    return parsed;
}

namespace {

// Whether the header's lines all end in CR LF and it ends with its empty
// line: then its lines up to that one, each with CR LF, are its own bytes.
bool IsWholeCrLfHeader(std::string_view header) {
    // A header that starts with its empty line is left to the loop in AppendHeaderSection. The
    // loop appends nothing for it, where the shortcut would append a lone CR LF.
    if (header.size() < 4 || header.substr(header.size() - 4) != "\r\n\r\n" ||
        header.substr(0, 2) == "\r\n")
        return false;
    for (std::size_t lf = header.find('\n'); lf != std::string_view::npos;
         lf = header.find('\n', lf + 1))
        if (lf == 0 || header[lf - 1] != '\r') return false;
    return true;
}

}  // namespace

void AppendHeaderSection(std::string_view header, const FetchItem& item, std::string* text) {
    if (item.allHeaders && IsWholeCrLfHeader(header)) {
        // Drops only the final CR LF, which belongs to the empty line that ends the header.
        text->append(header.substr(0, header.size() - 2));
        return;
    }
    bool taking = false;
    std::size_t offset = 0;
    // Lines may end in LF or CR LF, and each taken line is written with CR LF, so an LF-only
    // header comes out in CR LF.
    while (offset < header.size()) {
        const std::size_t lf = header.find('\n', offset);
        const std::size_t end = lf == std::string_view::npos ? header.size() : lf;
        std::string_view line = header.substr(offset, end - offset);
        offset = lf == std::string_view::npos ? header.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;  // the empty line ends the header
        const bool continuation = line[0] == ' ' || line[0] == '\t';
        // The choice is made at each header's first line and carried over its continuation lines.
        // Continuation lines before any header line are never taken, since taking starts false.
        // With allHeaders, a line without a colon is taken too.
        if (!continuation) {
            taking = item.allHeaders;
            if (!taking) {
                const std::string_view name = HeaderName(line);
                for (const std::string& w : item.wanted)
                    taking = taking || EqualsIgnoreCase(w, name);
                // An empty name never selects a line, even when wanted holds an empty string.
                if (name.empty()) taking = false;
            }
        }
        if (taking) {
            text->append(line);
            text->append("\r\n");
        }
    }
}

}  // namespace pelorin
