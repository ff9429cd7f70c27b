// A fixed-size text area for assembling response text: 51,200 bytes
// including the terminator.
#pragma once

#include <memory>

namespace pelorin {

class TextBuffer {
public:
    static constexpr int kSize = 51200;

    TextBuffer();

    // Adds text at the end. Text that would not fit is not added at all (a
    // cut response would be worse than a missing piece): false then.
    bool Append(const char* text);
    void Clear();
    int Length() const { return length_; }
    const char* Text() const { return area_.get(); }

private:
    std::unique_ptr<char[]> area_;
    int length_ = 0;
};

}  // namespace pelorin
