/*
 * Table tests for the line readers, copy helpers and TextBuffer. readAllFromBuffer calls
 * ReadLineFromBuffer the way callers do: it feeds each returned offset back in until -1, with a
 * guard of 20 reads, so each case lists the whole sequence of results and lines. The
 * ReadLineFromFile steps read one temporary file at chosen offsets and sizes. The copy tests
 * prefill destinations with '#' so that any byte written past the size shows up.
 */
#include "PelorinLibrary/smtp/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PelorinLibrary/smtp/text_buffer.h"

using namespace pelorin;

namespace {

struct LineRead {
    int result;
    std::string line;
};

// Reads lines from the start until -1, returning each result and line.
std::vector<LineRead> readAllFromBuffer(const std::string& source, int size) {
    std::vector<LineRead> reads;
    // Eight spare bytes past size keep a write beyond size inside the vector.
    std::vector<char> destination(static_cast<size_t>(size) + 8, '#');
    int offset = 0;
    for (int guard = 0; guard < 20; ++guard) {
        const int result = ReadLineFromBuffer(destination.data(), size, source.data(), offset,
                                              static_cast<int>(source.size()));
        // On -1 the line is recorded as empty, because the destination may hold a partial copy.
        reads.push_back({result, result < 0 ? "" : destination.data()});
        if (result < 0) break;
        offset = result;
    }
    return reads;
}

}  // namespace

TEST(ReadLineFromBuffer, SplitsLinesAndLeavesOutLineEnds) {
    struct Case {
        const char* name;
        std::string source;
        int size;
        std::vector<LineRead> reads;
    };
    // Worked examples: with size 5, "abcd" plus the terminator fits, and the result 6 skips the
    // CRLF. In "ab\nc", the next offset 3 equals sourceLength - 1, so -1 comes back and "c" is
    // never read. A CR inside "a\rb" is dropped, which gives "ab".
    const std::vector<Case> cases = {
        {"CRLF lines", "ab\r\ncd\r\n", 100, {{4, "ab"}, {8, "cd"}, {-1, ""}}},
        {"LF lines and an empty line",
         "ab\n\ncd\n",
         100,
         {{3, "ab"}, {4, ""}, {7, "cd"}, {-1, ""}}},
        {"CR inside a line is left out", "a\rb\r\n", 100, {{5, "ab"}, {-1, ""}}},
        {"last line without LF ends at the source end",
         "ab\ncde",
         100,
         {{3, "ab"}, {6, "cde"}, {-1, ""}}},
        {"one byte left is not read", "ab\nc", 100, {{3, "ab"}, {-1, ""}}},
        {"line exactly size - 1 bytes fits", "abcd\r\nx\n", 5, {{6, "abcd"}, {8, "x"}, {-1, ""}}},
        {"line of size bytes does not fit", "abcde\n", 5, {{-1, ""}}},
        {"empty source", "", 100, {{-1, ""}}},
        {"8-bit bytes copied as they are",
         "\xc7\xd1\xb1\xdb\r\n",
         100,
         {{6, "\xc7\xd1\xb1\xdb"}, {-1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reads = readAllFromBuffer(c.source, c.size);
        ASSERT_EQ(reads.size(), c.reads.size());
        for (size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].result, c.reads[i].result) << "read " << i;
            EXPECT_EQ(reads[i].line, c.reads[i].line) << "read " << i;
        }
    }
}

// Each call is refused before anything is written: size 0, an offset at sourceLength - 1, and a
// negative offset. So "###" survives.
TEST(ReadLineFromBuffer, RefusesBadArgumentsWithoutWriting) {
    char destination[4] = "###";
    const char source[] = "abc\n";
    EXPECT_EQ(ReadLineFromBuffer(destination, 0, source, 0, 4), -1);
    EXPECT_EQ(ReadLineFromBuffer(destination, 4, source, 3, 4), -1);
    EXPECT_EQ(ReadLineFromBuffer(destination, 4, source, -1, 4), -1);
    EXPECT_STREQ(destination, "###");
}

TEST(ReadLineFromFile, ReadsLinesAsFgetsAndTrimsTheirEnds) {
    const std::string content = "abc\r\nde\nX\n\r\nlong line here\nz";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The write leaves the file position at the end; ReadLineFromFile seeks to each offset itself.
    std::fwrite(content.data(), 1, content.size(), file);
    // 28 bytes. Lines start at 0, 5, 8, 10 and 12, and the lone "z" is at 27.
    const int length = static_cast<int>(content.size());
    char line[64];

    struct Step {
        int offset, size, result;
        std::string line;
    };
    // Step {12, 5}: fgets stops after size - 1 = 4 bytes, so ftell gives 16 and there is no line
    // end to trim. Step {27}: 27 is length - 1, so the last byte is refused.
    const std::vector<Step> steps = {
        {0, 64, 5, "abc"},  // CR LF removed, next offset returned
        {5, 64, 8, "de"},
        {8, 64, 10, "X"},     // LF removed
        {10, 64, 12, ""},     // "\r\n": both removed
        {12, 5, 16, "long"},  // cut at size - 1 bytes: no line end
        {12, 64, 27, "long line here"},
        {27, 64, -1, ""},  // last byte: at or beyond length - 1
        {length, 64, -1, ""},
        {0, 0, -1, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("offset " + std::to_string(s.offset) + " size " + std::to_string(s.size));
        const int result = ReadLineFromFile(line, s.size, file, s.offset, length);
        EXPECT_EQ(result, s.result);
        if (result >= 0) EXPECT_EQ(std::string(line), s.line);
    }
    std::fclose(file);
}

TEST(ReadLineFromFile, KeepsALoneLineFeed) {
    // A one-byte line is left as it is: callers see "\n" for an empty LF line.
    const std::string content = "\nabc\n";
    std::FILE* file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file);
    char line[16];
    // A one-byte read is below the two-byte trim threshold, so the LF stays.
    EXPECT_EQ(ReadLineFromFile(line, sizeof line, file, 0, 5), 1);
    EXPECT_STREQ(line, "\n");
    std::fclose(file);
}

TEST(TextHelpers, LowerCountEscape) {
    // Only A to Z change; the bytes at or above 0x80 and the digits stay as they are.
    char text[] = "MiXeD 123 \xb0\xa1Z";
    LowerAscii(text);
    EXPECT_STREQ(text, "mixed 123 \xb0\xa1z");

    EXPECT_EQ(CountChar("a.b.c.", '.'), 3);
    EXPECT_EQ(CountChar("", '.'), 0);
    EXPECT_EQ(CountChar("\xb0\xa1\xb0", '\xb0'), 2);

    // Only double quotes gain a backslash; an existing backslash is copied unchanged.
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"", ""},
        {"plain", "plain"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"\"", "\\\""},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [source, expected] : escapes) {
        char destination[64];
        std::fill(std::begin(destination), std::end(destination), '#');
        EscapeQuotes(source.c_str(), destination);
        EXPECT_EQ(std::string(destination), expected);
    }
}

TEST(TextHelpers, CopiesStayInsideTheDestination) {
    struct Case {
        const char* name;
        const char* source;
        bool counted;  // CopyCounted, else CopyString
        int count;
        int size;
        std::string expected;
    };
    // Worked examples: count 10 with size 5 copies min(10, 4) = 4 bytes, "abcd". A negative count
    // copies nothing. Size 1 leaves room only for the terminator.
    const std::vector<Case> cases = {
        {"count 10, size 5", "abcdefghijkl", true, 10, 5, "abcd"},
        {"count below size", "abcdefghijkl", true, 3, 5, "abc"},
        {"count 0", "abc", true, 0, 5, ""},
        {"negative count", "abc", true, -3, 5, ""},
        {"size 1", "abc", true, 3, 1, ""},
        {"string fits", "abc", false, 0, 5, "abc"},
        {"string exactly size - 1", "abcd", false, 0, 5, "abcd"},
        {"string cut", "abcdef", false, 0, 5, "abcd"},
        {"empty string", "", false, 0, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char destination[16];
        std::fill(std::begin(destination), std::end(destination), '#');
        if (c.counted)
            CopyCounted(destination, c.source, c.count, c.size);
        else
            CopyString(destination, c.source, c.size);
        EXPECT_EQ(std::string(destination), c.expected);
        // Nothing written beyond the destination size.
        for (int i = c.size; i < 16; ++i) EXPECT_EQ(destination[i], '#') << i;
    }
}

// Append is all or nothing. kSize - 2 = 51,198 bytes of 'x' plus "y" fill the buffer to kSize - 1.
TEST(TextBuffer, AppendsUpToItsSizeAndClears) {
    TextBuffer buffer;
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_STREQ(buffer.Text(), "");
    EXPECT_TRUE(buffer.Append("* 1 FETCH "));
    EXPECT_TRUE(buffer.Append("(FLAGS (\\Seen))\r\n"));
    EXPECT_STREQ(buffer.Text(), "* 1 FETCH (FLAGS (\\Seen))\r\n");
    EXPECT_EQ(buffer.Length(), 27);

    buffer.Clear();
    EXPECT_EQ(buffer.Length(), 0);
    const std::string almost(TextBuffer::kSize - 2, 'x');
    EXPECT_TRUE(buffer.Append(almost.c_str()));
    EXPECT_TRUE(buffer.Append("y"));  // exactly full: 51,199 bytes and the terminator
    EXPECT_EQ(buffer.Length(), TextBuffer::kSize - 1);
    EXPECT_FALSE(buffer.Append("z"));  // does not fit: left unchanged
    EXPECT_EQ(buffer.Length(), TextBuffer::kSize - 1);
    EXPECT_EQ(buffer.Text()[TextBuffer::kSize - 2], 'y');
    EXPECT_EQ(buffer.Text()[TextBuffer::kSize - 1], '\0');
}
