// An IMAP sequence set such as "1:3,5,7:*", as ranges where -1 stands for
// "*" (an open bound). Parsing never fails: unusable pieces are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelorin {

class SequenceSet {
public:
    static SequenceSet Parse(const std::string& text);

    // By UID when byUid, otherwise by position.
    bool Matches(int32_t position, int32_t uid, bool byUid) const;
    // The positions from 1 to count that Matches names, in order, worked out
    // from the ranges alone.
    std::vector<int32_t> Positions(int32_t count) const;
    bool Empty() const { return ranges_.empty(); }
    const std::vector<std::pair<int32_t, int32_t>>& Ranges() const { return ranges_; }

private:
    std::vector<std::pair<int32_t, int32_t>> ranges_;
};

}  // namespace pelorin
