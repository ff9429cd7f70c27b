/*
 * Line readers and small helpers on zero-terminated 8-bit text. Both readers return the offset
 * after the line, and the caller passes it back to read the next line. Both refuse an offset at or
 * beyond length - 1, so a final one-byte line is never returned. Each copy helper terminates the
 * destination within destinationSize whenever that size is at least 1.
 */
#include "PelorinLibrary/smtp/text_helpers.h"

#include <cstring>

namespace pelorin {

int ReadLineFromBuffer(char* destination, int destinationSize, const char* source, int offset,
                       int sourceLength) {
    // Example: for "ab\nc" with sourceLength 4, offset 3 is refused, so the lone "c" is not read.
    if (!destination || !source || destinationSize < 1 || offset < 0 || offset >= sourceLength - 1)
        return -1;
    int written = 0;
    int position = offset;
    while (position < sourceLength) {
        const char byte = source[position++];
        if (byte == '\n') break;
        // A CR is dropped wherever it appears, not only before LF.
        if (byte == '\r') continue;
        // Checked before writing so that one byte stays free for the terminator. With size 5 and
        // "abcde", four bytes are copied, the fifth finds written == 4, and the partial line is
        // terminated but -1 is returned.
        if (written >= destinationSize - 1) {
            destination[written] = '\0';
            return -1;
        }
        destination[written++] = byte;
    }
    destination[written] = '\0';
    // position is just past the LF, or sourceLength when the last line has no LF.
    return position;
}

int ReadLineFromFile(char* destination, int destinationSize, std::FILE* file, int offset,
                     int fileLength) {
    if (!destination || !file || destinationSize < 1 || offset < 0 || offset >= fileLength - 1)
        return -1;
    // The seek is needed because earlier reads leave the shared file position elsewhere.
    if (std::fseek(file, offset, SEEK_SET) != 0) return -1;
    if (!std::fgets(destination, destinationSize, file)) return -1;
    const size_t length = std::strlen(destination);
    // Lines shorter than two bytes are left alone, so a lone "\n" survives. For "abc\r\n" (length
    // 5), byte 4 LF and then byte 3 CR are cleared.
    if (length >= 2) {
        auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
        if (isLineEnd(destination[length - 1])) destination[length - 1] = '\0';
        if (isLineEnd(destination[length - 2])) destination[length - 2] = '\0';
    }
    // ftell gives the offset of the next line for the following call.
    return static_cast<int>(std::ftell(file));
}

void LowerAscii(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

int CountChar(const char* text, char byte) {
    if (!text) return 0;
    int count = 0;
    for (; *text; ++text)
        if (*text == byte) ++count;
    return count;
}

void EscapeQuotes(const char* source, char* destination) {
    if (!destination) return;
    if (source) {
        for (; *source; ++source) {
            // The destination needs room for one extra byte per quote, as the header describes.
            if (*source == '"') *destination++ = '\\';
            *destination++ = *source;
        }
    }
    *destination = '\0';
}

void CopyCounted(char* destination, const char* source, int count, int destinationSize) {
    if (!destination || destinationSize < 1) return;
    // This gives min(count, destinationSize - 1); a negative count or a null source is clamped to
    // 0 below.
    int length = count < destinationSize - 1 ? count : destinationSize - 1;
    if (length < 0 || !source) length = 0;
    std::memcpy(destination, source ? source : "", static_cast<size_t>(length));
    destination[length] = '\0';
}

void CopyString(char* destination, const char* source, int destinationSize) {
    if (!destination || destinationSize < 1) return;
    size_t length = source ? std::strlen(source) : 0;
    if (length > static_cast<size_t>(destinationSize - 1)) length = destinationSize - 1;
    if (length) std::memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace pelorin
