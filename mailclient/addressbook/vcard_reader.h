// Reads the contacts of a vCard file as address books export them: versions
// 2.1, 3.0 and 4.0, folded lines, several EMAIL lines, quoted-printable and
// base64 values, CHARSET parameters, and groups (KIND:group or
// X-ADDRESSBOOKSERVER-KIND:group).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wab {

struct VCardContact {
    std::string displayName;          // UTF-8
    std::vector<std::string> emails;  // UTF-8, the preferred address first
    bool isGroup = false;
};

// Every card of the text in file order. Lines outside a card and lines that
// are not properties are skipped; a card cut off at the end of the text is
// kept.
std::vector<VCardContact> parseVCards(std::string_view text);

}  // namespace wab
