// Double-byte-aware helpers for 8-bit text in the system code page (949).
//
// A double-byte character is a lead byte (0x81-0xFE) followed by a valid
// trail byte (0x41-0x5A, 0x61-0x7A, 0x81-0xFE). A lead byte followed by
// anything else (a metacharacter, the terminator) stands alone as one byte,
// so broken text never hides the byte after it. Every helper assumes that the
// position it starts from is a character boundary.
#pragma once

#include <cstddef>

namespace pelorin::match::dbcs {

inline bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

inline bool isTrailByte(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Length in bytes (1 or 2) of the character at p; 0 at the terminator.
inline size_t charLength(const char* p) {
    const auto c = static_cast<unsigned char>(p[0]);
    if (c == 0) return 0;
    if (isLeadByte(c) && isTrailByte(static_cast<unsigned char>(p[1]))) return 2;
    return 1;
}

// Bytes from p up to the first character that is one of the single-byte
// characters in `stop` (or the terminator). Double-byte characters never stop
// the span.
size_t spanUntilAny(const char* p, const char* stop);

// Whether `at` is a character boundary, given that `from` (at or before it)
// is one. A byte that follows a byte outside the lead range always starts a
// character, so only a run of lead-range bytes before `at` is counted.
bool startsCharacter(const char* from, const char* at);

// The first character boundary at or after p whose byte is c, or nullptr.
// A lead-byte c finds double-byte characters that start with it.
const char* findByte(const char* p, unsigned char c);

// The first character boundary in [p, end) where `needle` (of length n)
// starts, or nullptr. An empty needle is found at p.
const char* findLiteral(const char* p, const char* end, const char* needle, size_t n);

}  // namespace pelorin::match::dbcs
