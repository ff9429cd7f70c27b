// The items of a FETCH, read once per command rather than once per message,
// and the text of a header section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

struct FetchItem {
    enum class Kind { kUid, kFlags, kInternalDate, kSize, kRfc822, kEnvelope, kSection, kOther };
    Kind kind = Kind::kOther;
    // BODY[...] and BODY.PEEK[...]:
    bool peek = false;
    std::string label;          // its name in the answer ("BODY[...]") and a space
    bool wholeMessage = false;  // no section: the message's bytes
    bool allHeaders = false;    // HEADER
    bool someHeaders = false;   // HEADER.FIELDS (names in `wanted`)
    std::vector<std::string> wanted;
};

// The items of a FETCH's item argument: a parenthesised list loses its
// parentheses; a single item may also come bare ("RFC822.SIZE", "BODY[]").
std::vector<FetchItem> ParseFetchItems(const std::string& items);

// Appends the lines of the header that the section asks for, each with
// CR LF, to text: every line for HEADER; for HEADER.FIELDS the lines of the
// named headers, continuation lines with their header, so a folded header
// arrives whole. The header's lines end at its first empty line.
void AppendHeaderSection(std::string_view header, const FetchItem& item, std::string* text);

// Splits at spaces, keeping text inside the open and close characters as
// one piece (nesting counted).
std::vector<std::string> SplitOutside(const std::string& text, char open, char close);

}  // namespace pelorin
