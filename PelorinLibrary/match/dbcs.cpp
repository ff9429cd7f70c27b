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

const char* findByte(const char* p, unsigned char c) {
    if (c == 0) return nullptr;
    for (; *p != 0; p += charLength(p)) {
        if (static_cast<unsigned char>(*p) == c) return p;
    }
    return nullptr;
}

const char* findLiteral(const char* p, const char* needle, size_t n) {
    if (n == 0) return p;
    for (; *p != 0; p += charLength(p)) {
        if (*p == needle[0] && std::strncmp(p, needle, n) == 0) return p;
    }
    return nullptr;
}

}  // namespace pelorin::match::dbcs
