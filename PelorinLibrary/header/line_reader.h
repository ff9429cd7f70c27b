// Reading a mail line by line from a file or a memory buffer, within a byte
// range. A line is handed out without its line end (LF or CR LF); the next
// offset is the one after the LF. Nothing is read at or beyond `end`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

class BufferLineReader {
public:
    explicit BufferLineReader(std::string_view source) : source_(source) {}
    // The offset after the line, or -1 when no byte is left before `end`.
    int64_t ReadLine(int64_t offset, int64_t end, std::string& line);

private:
    std::string_view source_;
};

// Reads through its own buffer; the file's position is its own business.
class FileLineReader {
public:
    explicit FileLineReader(std::FILE* file) : file_(file), buffer_(64 * 1024) {}
    int64_t ReadLine(int64_t offset, int64_t end, std::string& line);

private:
    bool Fill(int64_t offset, int64_t end);

    std::FILE* file_;
    std::vector<char> buffer_;
    int64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
};

}  // namespace pelorin
