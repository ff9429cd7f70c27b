// Membership tables of a program's bracket sets, built once at compilation:
// a search tests a byte with one lookup instead of scanning the set's
// zero-terminated operand for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PelorinLibrary/match/regexp_program.h"

namespace pelorin::match {

struct ByteSet {
    uint64_t words[4] = {};

    bool has(unsigned char c) const { return (words[c >> 6] >> (c & 63)) & 1; }
    void add(unsigned char c) { words[c >> 6] |= uint64_t{1} << (c & 63); }
};

class ByteSets {
public:
    // One table for each ANYOF and ANYBUT node of `program`.
    void build(const Program& program);
    void clear();
    // The members of the set of the ANYOF or ANYBUT node at `node`.
    const ByteSet& of(size_t node) const { return sets_[index_[node]]; }

private:
    std::vector<ByteSet> sets_;
    std::vector<uint16_t> index_;  // by node offset; only set nodes are filled in
};

}  // namespace pelorin::match
