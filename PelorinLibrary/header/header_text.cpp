/*
 * Byte-level text helpers: trimming by a byte set, ASCII-only case folding and a length cut aware
 * of double-byte characters.
 */
#include "PelorinLibrary/header/header_text.h"

namespace pelorin {

std::string_view TrimSet(std::string_view text, std::string_view set) {
    std::size_t first = text.find_first_not_of(set);
    // Text made only of set bytes trims to empty, so a blank value gives an empty view.
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded; bytes of 0x80 and above compare as they are.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void LowerAsciiInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void CutToLength(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    // Walk whole characters so that the cut falls between two of them.
    std::size_t i = 0;
    while (i < limit) {
        auto c = static_cast<unsigned char>(text[i]);
        // A byte from 0x81 to 0xFE is taken as a two-byte lead. With limit 3, two such characters
        // stop at 2, since the second would end at 4.
        std::size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    text.resize(i);
}

}  // namespace pelorin
