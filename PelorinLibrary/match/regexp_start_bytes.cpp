/*
 * Walks the program from its first node along every path a match can take before it consumes a
 * byte, collecting the bytes that each path can begin with. Nodes that consume nothing pass the
 * walk on to their next node, BRANCH fans out to its alternatives, and STAR also continues past
 * itself, since zero repetitions consume nothing. Any path that can begin with an arbitrary byte,
 * or end without consuming one, makes the whole result false.
 */
#include "PelorinLibrary/match/regexp_start_bytes.h"

#include <vector>

namespace pelorin::match {
namespace {

void addSet(const char* set, std::bitset<256>& bytes) {
    for (; *set != 0; ++set) bytes.set(static_cast<unsigned char>(*set));
}

// The first bytes of a single-byte operand under STAR or PLUS; false for any.
bool addOperand(const Program& program, size_t operand, std::bitset<256>& bytes) {
    switch (program[operand]) {
        case EXACTLY:
            bytes.set(program[operandOf(operand)]);
            return true;
        case ANYOF:
            addSet(operandText(program, operand), bytes);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool computeStartBytes(const Program& program, std::bitset<256>& bytes) {
    bytes.reset();
    if (program.empty()) return false;
    // Marks keep loops through BACK from being walked forever; an explicit worklist replaces
    // recursion.
    std::vector<bool> visited(program.size(), false);
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
        const size_t node = pending.back();
        pending.pop_back();
        // A path with no next node ends before any byte is consumed, which amounts to an empty
        // match.
        if (node == SIZE_MAX || node >= program.size()) return false;
        if (visited[node]) continue;
        visited[node] = true;
        const uint8_t op = program[node];
        switch (op) {
            case EXACTLY:
                // Only the literal's first byte counts: for "ab" only 'a' is added.
                bytes.set(program[operandOf(node)]);
                break;
            case ANYOF:
                addSet(operandText(program, node), bytes);
                break;
            case BRANCH: {
                pending.push_back(operandOf(node));
                const size_t next = nextOf(program, node);
                // Each queued alternative queues its own successor in turn, so a|b|c is walked one
                // BRANCH at a time.
                if (next != SIZE_MAX && program[next] == BRANCH) pending.push_back(next);
                break;
            }
            case STAR:
                if (!addOperand(program, operandOf(node), bytes)) return false;
                pending.push_back(nextOf(program, node));
                break;
            // PLUS needs at least one operand character, so the nodes after it never supply the
            // first byte.
            case PLUS:
                if (!addOperand(program, operandOf(node), bytes)) return false;
                break;
            case BOL:  // what follows ^ starts at the same position
            case EOL:
            case BACK:
            case NOTHING:
                pending.push_back(nextOf(program, node));
                break;
            default:
                if (isOpen(op) || isClose(op)) {
                    pending.push_back(nextOf(program, node));
                    break;
                }
                return false;  // END (an empty match), ANY, ANYBUT
        }
    }
    return true;
}

}  // namespace pelorin::match
