// The literals a match must begin with, when every way into the program
// meets a literal before anything else that consumes text (as in
// "(free|money|viagra)"): a try is worth making only where one of them
// starts, which a few byte comparisons tell without entering the matcher.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PelorinLibrary/match/regexp_program.h"

namespace pelorin::match {

class StartLiterals {
public:
    // False (and no literals) when a match may begin otherwise: with a set,
    // any byte, a repetition, the end of the text or nothing at all. A ^
    // consumes nothing: the literals after it are the ones.
    bool build(const Program& program);
    void clear();
    bool known() const { return known_; }
    // One of the literals of `program` (the one built from) starts at `text`
    // (zero-terminated).
    bool anyAt(const Program& program, const char* text) const;

private:
    struct Literal {
        size_t at;  // operand offset in the program
        size_t length;
    };

    bool known_ = false;
    std::vector<Literal> literals_;  // in the order of their first bytes
    // literals_[firstOf_[b] .. firstOf_[b + 1]) begin with the byte b.
    std::array<uint16_t, 257> firstOf_{};
};

}  // namespace pelorin::match
