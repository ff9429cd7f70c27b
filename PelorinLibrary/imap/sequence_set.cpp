/*
 * Parses a comma-separated sequence set into inclusive ranges and answers membership per message
 * or as a sorted list of positions without duplicates. Parse drops empty or overlong pieces and
 * treats a piece without a colon as a one-value range.
 */
#include "PelorinLibrary/imap/sequence_set.h"

#include <algorithm>
#include <cstdlib>

namespace pelorin {
namespace {

constexpr std::size_t kPieceLimit = 28;

int32_t ReadBound(const std::string& text) {
    if (text == "*") return -1;
    // Leading digits only; 0 when there are none.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // A bound with no leading digits reads as 0, so "abc" becomes the range (0,0), which Positions
    // never yields.
    if (digits == 0) return 0;
    long long value = std::strtoll(text.substr(0, digits).c_str(), nullptr, 10);
    // Values above INT32_MAX clamp to it, e.g. 9999999999 reads as 2147483647.
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

SequenceSet SequenceSet::Parse(const std::string& text) {
    SequenceSet set;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty() || piece.size() >= kPieceLimit) continue;
        const std::size_t colon = piece.find(':');
        const std::string low = piece.substr(0, colon);
        const std::string high = colon == std::string::npos ? piece : piece.substr(colon + 1);
        if (low.empty() || high.empty()) continue;
        const int32_t lowBound = ReadBound(low);
        const int32_t highBound = ReadBound(high);
        // A reversed range such as 5:3 is dropped, but one with "*" is kept as written: *:3 stays
        // (-1,3) and matches every value up to 3.
        if (lowBound == -1 || highBound == -1 || lowBound <= highBound)
            set.ranges_.emplace_back(lowBound, highBound);
    }
    return set;
}

bool SequenceSet::Matches(int32_t position, int32_t uid, bool byUid) const {
    const int32_t value = byUid ? uid : position;
    for (const auto& [low, high] : ranges_) {
        if ((low == -1 || value >= low) && (high == -1 || value <= high)) return true;
    }
    return false;
}

std::vector<int32_t> SequenceSet::Positions(int32_t count) const {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto& [low, high] : ranges_) {
        const int32_t first = low == -1 ? 1 : std::max<int32_t>(low, 1);
        const int32_t last = high == -1 ? count : std::min(high, count);
        if (first <= last) spans.emplace_back(first, last);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<int32_t> positions;
    // Spans are sorted by start, and next is the first position not yet emitted, so 1:5,3:7 gives
    // 1 to 7 once.
    int32_t next = 1;  // positions below are taken already
    for (const auto& [first, last] : spans) {
        for (int32_t position = std::max(first, next); position <= last; ++position)
            positions.push_back(position);
        next = std::max(next, last + 1);
    }
    return positions;
}

}  // namespace pelorin
