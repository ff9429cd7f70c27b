// The compiled form of a regular expression: a byte array of nodes.
//
// A node is one opcode byte, a two-byte little-endian offset to the next node
// (0 = no next node; counted forward from the node, except for BACK, whose
// offset is counted backward), then its operand, if any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelorin::match {

enum Opcode : uint8_t {
    END = 0,      // end of the program: success
    BOL = 1,      // only at the first byte of the text
    EOL = 2,      // only at the text's terminating zero
    ANY = 3,      // any one byte except the terminator
    ANYOF = 4,    // one character in the zero-terminated set
    ANYBUT = 5,   // one character, not the terminator, not in the set
    BRANCH = 6,   // one alternative of a choice; operand: its nodes
    BACK = 7,     // nothing; the offset points backward (loops)
    EXACTLY = 8,  // the zero-terminated literal operand
    NOTHING = 9,  // the empty string
    STAR = 10,    // operand: one single-byte node, zero or more times
    PLUS = 11,    // operand: one single-byte node, one or more times
    OPEN = 20,    // OPEN + n (21 to 29): start of group n
    CLOSE = 30,   // CLOSE + n (31 to 39): end of group n
};

inline constexpr size_t kNodeHeader = 3;
// Offsets are 16 bits wide; a longer program is refused at compilation.
inline constexpr size_t kMaxProgramSize = 32767;
// Groups 1 to 9; index 0 of the capture table is the whole match.
inline constexpr int kCaptureSlots = 10;

using Program = std::vector<uint8_t>;

inline uint8_t opOf(const Program& p, size_t node) {
    return p[node];
}
inline size_t operandOf(size_t node) {
    return node + kNodeHeader;
}
inline const char* operandText(const Program& p, size_t node) {
    return reinterpret_cast<const char*>(p.data() + operandOf(node));
}

// The next node, or SIZE_MAX when the node has none.
inline size_t nextOf(const Program& p, size_t node) {
    const size_t offset = p[node + 1] | (p[node + 2] << 8);
    if (offset == 0) return SIZE_MAX;
    return p[node] == BACK ? node - offset : node + offset;
}

inline bool isOpen(uint8_t op) {
    return op > OPEN && op < OPEN + kCaptureSlots;
}
inline bool isClose(uint8_t op) {
    return op > CLOSE && op < CLOSE + kCaptureSlots;
}

}  // namespace pelorin::match
