#include "PelorinLibrary/match/dbcs.h"

#include <cstring>

namespace pelorin::match::dbcs {

size_t spanUntilAny(const char* p, const char* stop) {
    const char* q = p;
    while (*q != 0) {
        const size_t len = charLength(q);
        if (len == 1 && std::strchr(stop, *q) != nullptr) break;
        q += len;
    }
    return static_cast<size_t>(q - p);
}

bool startsCharacter(const char* from, const char* at) {
    const char* q = at;
    while (q > from && isLeadByte(static_cast<unsigned char>(q[-1]))) --q;
    if (q == at) return true;
    // q is a boundary: `from` itself, or a byte after one outside the lead range.
    while (q < at) q += charLength(q);
    return q == at;
}

// Both finders let the C library find the byte or the needle, then check
// that the place found starts a character; one that does not lies inside a
// double-byte character, and the search goes on from the next boundary.
const char* findByte(const char* p, unsigned char c) {
    if (c == 0) return nullptr;
    for (const char* from = p;;) {
        const char* at = std::strchr(from, static_cast<char>(c));
        if (at == nullptr) return nullptr;
        if (startsCharacter(from, at)) return at;
        from = at + 1;  // at is a trail byte, so the next byte starts a character
    }
}

const char* findLiteral(const char* p, const char* end, const char* needle, size_t n) {
    if (n == 0) return p;
    for (const char* from = p; from < end;) {
        const auto* at = static_cast<const char*>(
            n == 1 ? std::memchr(from, needle[0], static_cast<size_t>(end - from))
                   : memmem(from, static_cast<size_t>(end - from), needle, n));
        if (at == nullptr) return nullptr;
        if (startsCharacter(from, at)) return at;
        from = at + 1;
    }
    return nullptr;
}

}  // namespace pelorin::match::dbcs
