// Mail files of hundreds of megabytes for the tests of memory bounds: a
// header and small parts, one large part of real lines (base64 that decoders
// accept, plain text or HTML), and the end. They are written a block at a
// time and compared a chunk at a time, so the test itself holds little.
// Header only: the tests of the Qt-free layers use it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace testsupport {

enum class BigPartLines { Base64, Text, Html };

// About a mebibyte of whole lines of the kind.
inline std::string bigPartBlock(BigPartLines kind) {
    std::string block;
    if (kind == BigPartLines::Base64) {
        static const char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::mt19937 random(7);
        while (block.size() < (std::size_t(1) << 20)) {
            for (int i = 0; i < 76; ++i) block += kAlphabet[random() % 64];
            block += '\n';
        }
        return block;
    }
    const std::string line =
        kind == BigPartLines::Text
            ? "the quick brown fox jumps over the lazy dog 0123456789\n"
            : "<p>the quick brown fox jumps over the lazy dog 0123456789</p>\n";
    while (block.size() < (std::size_t(1) << 20)) block += line;
    return block;
}

// Writes `head`, then lines of the kind until the file holds at least `size`
// bytes, then `tail`; false when the file could not be written.
inline bool writeBigMail(const std::filesystem::path& file, std::string_view head,
                         std::uintmax_t size, BigPartLines kind, std::string_view tail) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(head.data(), std::streamsize(head.size()));
    const std::string block = bigPartBlock(kind);
    for (std::uintmax_t written = head.size(); written < size; written += block.size())
        out.write(block.data(), std::streamsize(block.size()));
    out.write(tail.data(), std::streamsize(tail.size()));
    out.flush();
    return bool(out);
}

// The offset of the first `needle` within the file's first `within` bytes,
// or std::string::npos.
inline std::uintmax_t findInFile(const std::filesystem::path& file, std::string_view needle,
                                 std::size_t within = std::size_t(1) << 20) {
    std::ifstream in(file, std::ios::binary);
    std::string start(within, '\0');
    in.read(start.data(), std::streamsize(within));
    start.resize(std::size_t(in.gcount()));
    const std::size_t at = start.find(needle);
    return at == std::string::npos ? std::uintmax_t(std::string::npos) : at;
}

// True when both files hold the same bytes from the given offsets to their ends.
inline bool sameTails(const std::filesystem::path& a, std::uintmax_t fromA,
                      const std::filesystem::path& b, std::uintmax_t fromB) {
    std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
    inA.seekg(std::streamoff(fromA));
    inB.seekg(std::streamoff(fromB));
    if (!inA || !inB) return false;
    std::string chunkA(std::size_t(1) << 20, '\0'), chunkB(chunkA.size(), '\0');
    for (;;) {
        inA.read(chunkA.data(), std::streamsize(chunkA.size()));
        inB.read(chunkB.data(), std::streamsize(chunkB.size()));
        if (inA.gcount() != inB.gcount() ||
            !std::equal(chunkA.begin(), chunkA.begin() + inA.gcount(), chunkB.begin()))
            return false;
        if (inA.gcount() == 0) return true;
    }
}

}  // namespace testsupport
