/*
 * Appends whole strings into a heap area of kSize bytes, keeping length_ bytes of text and a
 * terminator at area_[length_].
 */
#include "PelorinLibrary/smtp/text_buffer.h"

#include <cstring>

namespace pelorin {

TextBuffer::TextBuffer() : area_(new char[kSize]) {
    area_[0] = '\0';
}

bool TextBuffer::Append(const char* text) {
    if (!text) return true;
    const size_t added = std::strlen(text);
    // The room left is kSize - 1 - length_, keeping one byte for the terminator; copying added + 1
    // moves the terminator along with the text.
    if (added > static_cast<size_t>(kSize - 1 - length_)) return false;
    std::memcpy(area_.get() + length_, text, added + 1);
    length_ += static_cast<int>(added);
    return true;
}

void TextBuffer::Clear() {
    length_ = 0;
    area_[0] = '\0';
}

}  // namespace pelorin
