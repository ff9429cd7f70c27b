/*
 * Walks the compiled program from its first node through branches, groups, ^ and empty nodes,
 * collecting each literal a match must begin with, and gives up on any other node. The kept
 * literals are grouped by their first byte, so anyAt compares only those that start with the
 * text's first byte. The literals are offsets into the program build was given, so anyAt must be
 * passed that same program.
 */
#include "PelorinLibrary/match/regexp_start_literals.h"

#include <algorithm>
#include <cstring>

namespace pelorin::match {
namespace {

// More literals than this are not worth comparing one by one.
constexpr size_t kMaxLiterals = 256;

}  // namespace

void StartLiterals::clear() {
    known_ = false;
    literals_.clear();
    firstOf_.fill(0);
}

bool StartLiterals::build(const Program& program) {
    clear();
    if (program.empty()) return false;
    // visited keeps a node reached by two ways, or again through a BACK loop, from being walked or
    // collected twice.
    std::vector<bool> visited(program.size(), false);
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
        const size_t node = pending.back();
        pending.pop_back();
        // A missing or out-of-range next node ends the walk with false, and known_ stays false.
        if (node == SIZE_MAX || node >= program.size()) return false;
        if (visited[node]) continue;
        visited[node] = true;
        const uint8_t op = program[node];
        if (op == EXACTLY) {
            if (literals_.size() >= kMaxLiterals) {
                literals_.clear();
                return false;
            }
            literals_.push_back(Literal{operandOf(node), std::strlen(operandText(program, node))});
        } else if (op == BRANCH) {
            // The operand leads into this alternative; the next node is walked only when it is
            // another BRANCH, the following alternative.
            pending.push_back(operandOf(node));
            const size_t next = nextOf(program, node);
            if (next != SIZE_MAX && program[next] == BRANCH) pending.push_back(next);
        } else if (op == BOL || op == BACK || op == NOTHING || isOpen(op) || isClose(op)) {
            pending.push_back(nextOf(program, node));
        } else {
            literals_.clear();  // END (an empty match), EOL, sets, ANY, STAR, PLUS
            return false;
        }
    }
    // stable_sort keeps literals that share a first byte in the order the walk found them.
    std::stable_sort(literals_.begin(), literals_.end(), [&](const Literal& a, const Literal& b) {
        return program[a.at] < program[b.at];
    });
    size_t i = 0;
    // Literals starting with 'f', 'm' and 'v' give firstOf_['f'] = 0, firstOf_['g'..'m'] = 1,
    // firstOf_['n'..'v'] = 2 and 3 from there on, so byte b's run is firstOf_[b] up to firstOf_[b
    // + 1]; kMaxLiterals keeps every index within uint16_t.
    for (int b = 0; b < 256; ++b) {
        firstOf_[b] = static_cast<uint16_t>(i);
        while (i < literals_.size() && program[literals_[i].at] == b) ++i;
    }
    firstOf_[256] = static_cast<uint16_t>(i);
    known_ = true;
    return true;
}

bool StartLiterals::anyAt(const Program& program, const char* text) const {
    const auto first = static_cast<unsigned char>(text[0]);
    const uint8_t* code = program.data();
    // Lengths come from strlen, so a literal holds no zero byte and the comparison stops at the
    // text's terminator at the latest.
    for (size_t i = firstOf_[first]; i < firstOf_[first + 1]; ++i) {
        const uint8_t* literal = code + literals_[i].at;
        size_t n = 0;
        while (n < literals_[i].length && static_cast<uint8_t>(text[n]) == literal[n]) ++n;
        if (n == literals_[i].length) return true;
    }
    return false;
}

}  // namespace pelorin::match
