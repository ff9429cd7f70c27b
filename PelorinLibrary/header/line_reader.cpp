/*
 * Both readers hand out one line per call and return the offset after it, so the caller drives
 * reading by passing that offset back. The buffer reader scans the memory view directly; the file
 * reader keeps a 64 KiB window of the file and refills it only when the next offset falls outside.
 */
#include "PelorinLibrary/header/line_reader.h"

#include <algorithm>
#include <cstring>

namespace pelorin {
namespace {

void DropCarriageReturn(std::string& line) {
    // Only one CR is dropped, so a line ending in CR CR LF keeps one CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

int64_t BufferLineReader::ReadLine(int64_t offset, int64_t end, std::string& line) {
    // An end beyond the buffer is pulled back to its size, so reading stays within the view.
    end = std::min<int64_t>(end, static_cast<int64_t>(source_.size()));
    if (offset < 0 || offset >= end) return -1;
    const char* begin = source_.data() + offset;
    auto available = static_cast<std::size_t>(end - offset);
    const void* lf = std::memchr(begin, '\n', available);
    std::size_t length =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : available;
    line.assign(begin, length);
    DropCarriageReturn(line);
    // For ab CR LF cd from offset 0 the line is ab and the result 4; from 4 it is cd with result
    // 6, as no LF follows; from 6 the result is -1.
    return offset + static_cast<int64_t>(length) + (lf ? 1 : 0);
}

bool FileLineReader::Fill(int64_t offset, int64_t end) {
    bufferStart_ = offset;
    bufferLength_ = 0;
    // Seeks on every fill, so whatever else moved the stream position does not matter.
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    auto want = static_cast<std::size_t>(std::min<int64_t>(end - offset, buffer_.size()));
    bufferLength_ = std::fread(buffer_.data(), 1, want, file_);
    return bufferLength_ > 0;
}

int64_t FileLineReader::ReadLine(int64_t offset, int64_t end, std::string& line) {
    line.clear();
    if (!file_ || offset < 0 || offset >= end) return -1;
    int64_t pos = offset;
    while (pos < end) {
        bool buffered =
            pos >= bufferStart_ && pos < bufferStart_ + static_cast<int64_t>(bufferLength_);
        if (!buffered && !Fill(pos, end)) break;  // the file ended early
        auto index = static_cast<std::size_t>(pos - bufferStart_);
        std::size_t available =
            std::min<std::size_t>(bufferLength_ - index, static_cast<std::size_t>(end - pos));
        const char* begin = buffer_.data() + index;
        const void* lf = std::memchr(begin, '\n', available);
        if (lf) {
            auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            line.append(begin, length);
            pos += static_cast<int64_t>(length) + 1;
            DropCarriageReturn(line);
            return pos;
        }
        // No LF in the window: its bytes are kept and reading goes on, so a line longer than 64
        // KiB is assembled over several fills.
        line.append(begin, available);
        pos += static_cast<int64_t>(available);
    }
    if (pos == offset) return -1;
    DropCarriageReturn(line);
    return pos;
}

}  // namespace pelorin
