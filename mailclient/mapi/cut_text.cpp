/*
 * Cuts system-code-page texts to fit callers' fixed buffers without splitting a double-byte
 * character: cp949PrefixLength finds the cut point and copyCut copies up to it, then adds the
 * zero.
 */
#include "mailclient/mapi/cut_text.h"

#include <cstring>

namespace mailclient::mapi {

std::size_t cp949PrefixLength(std::string_view text, std::size_t limit) {
    // A text within the limit is taken whole: no character can be cut.
    if (text.size() <= limit) return text.size();
    std::size_t end = 0;
    while (end < text.size()) {
        auto lead = static_cast<unsigned char>(text[end]);
        // A lead byte with nothing after it counts alone as one byte.
        std::size_t width = (lead >= 0x81 && lead <= 0xFE && end + 1 < text.size()) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    return end;
}

int32_t copyCut(std::string_view text, char* buffer, int32_t size) {
    if (!buffer || size < 1) return -1;
    std::size_t length = cp949PrefixLength(text, std::size_t(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return int32_t(length);
}

}  // namespace mailclient::mapi
