/*
 * Tests ParseMailText and the HeaderInfo record it fills, calling the parser directly on strings,
 * temporary files and memory mappings. A parameterised suite pairs each mail with a HeaderInfo
 * member pointer and the expected text. Further tests cover the raw header map, line keeping,
 * value cutting, Content-Type splitting, SplitAddress and the returned body offset. Expected
 * decoded text is built with the same utf8ToCp949 conversion that ends decoding, so comparisons
 * are byte for byte. The last test builds inputs around platform::kMailHeaderLimit and checks that
 * a file and a mapping of it give identical records.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PelorinLibrary/header/address_split.h"
#include "PelorinLibrary/header/header_info.h"
#include "PelorinLibrary/header/parse_mail_text.h"
#include "platform/core/codepage.h"
#include "platform/core/mail_header_limit.h"
#include "platform/testing/memory_cap.h"

namespace {

using pelorin::HeaderInfo;
using Field = std::string HeaderInfo::*;

// Test literals are UTF-8 in the source; this turns them into the bytes the decoder produces.
std::string Cp949(const char* utf8) {
    return platform::codepage::utf8ToCp949(utf8);
}

// Parses the whole string from offset 0 and discards the returned body offset.
HeaderInfo Parse(const std::string& mail) {
    HeaderInfo record;
    pelorin::ParseMailText(mail, 0, static_cast<int64_t>(mail.size()), record);
    return record;
}

struct FieldCase {
    // Label printed when a case fails.
    const char* what;
    std::string mail;
    Field field;
    std::string expected;
};

class HeaderFields : public testing::TestWithParam<FieldCase> {};

TEST_P(HeaderFields, GiveTheExpectedText) {
    const FieldCase& c = GetParam();
    HeaderInfo record = Parse(c.mail);
    // .* applies the case's member pointer to the parsed record, so one test body checks any
    // string field.
    EXPECT_EQ(record.*c.field, c.expected) << c.what;
}

// A repeated From has its values appended with nothing between them, so two addresses become one
// string. When several '<' appear, the address taken is the one after the last '<', and a missing
// '>' still yields the address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HeaderFields,
    testing::Values(FieldCase{"name", "From: Hong Gildong <hong@example.com>\r\n\r\n",
                              &HeaderInfo::fromName, "Hong Gildong"},
                    FieldCase{"address", "From: Hong Gildong <hong@example.com>\r\n\r\n",
                              &HeaderInfo::fromEmail, "hong@example.com"},
                    FieldCase{"bare address", "From: user@example.com\r\n\r\n",
                              &HeaderInfo::fromEmail, "user@example.com"},
                    FieldCase{"bare address has no name", "From: user@example.com\r\n\r\n",
                              &HeaderInfo::fromName, ""},
                    FieldCase{"double quotes", "From: \"Doe, John\" <john@example.com>\r\n\r\n",
                              &HeaderInfo::fromName, "Doe, John"},
                    FieldCase{"single quotes", "To: 'Kim' <kim@example.com>\r\n\r\n",
                              &HeaderInfo::toName, "Kim"},
                    FieldCase{"recipient address", "To: 'Kim' <kim@example.com>\r\n\r\n",
                              &HeaderInfo::toEmail, "kim@example.com"},
                    FieldCase{"encoded name",
                              "From: =?utf-8?B?7ZmN6ri464+Z?= <hong@example.com>\r\n\r\n",
                              &HeaderInfo::fromName, Cp949("홍길동")},
                    FieldCase{"quoted encoded name",
                              "From: \"=?euc-kr?B?saSw7Q==?=\" <ad@example.com>\n\n",
                              &HeaderInfo::fromName, Cp949("광고")},
                    FieldCase{"no closing bracket", "From: Ann <ann@example.com\r\n\r\n",
                              &HeaderInfo::fromEmail, "ann@example.com"},
                    FieldCase{"bracket before the last open", "From: a> b <c@example.com\r\n\r\n",
                              &HeaderInfo::fromEmail, "c@example.com"},
                    FieldCase{"From twice runs together", "From: a@x.com\r\nFrom: b@y.com\r\n\r\n",
                              &HeaderInfo::fromEmail, "a@x.comb@y.com"},
                    FieldCase{"Sender", "Sender: List <list@example.com>\r\n\r\n",
                              &HeaderInfo::senderEmail, "list@example.com"},
                    FieldCase{"Return-Path", "Return-Path: <bounce@example.com>\r\n\r\n",
                              &HeaderInfo::returnPathEmail, "bounce@example.com"},
                    FieldCase{"header names ignore case", "FROM: x@example.com\r\n\r\n",
                              &HeaderInfo::fromEmail, "x@example.com"}));

// Plain values are trimmed at both ends. A continuation line's leading blanks are dropped before
// it is joined, so "Hello" and "   World " give "HelloWorld". Raw 8-bit bytes and a final '=' pass
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Subjects, HeaderFields,
    testing::Values(
        FieldCase{"plain", "Subject:  Hello there \t\r\n\r\n", &HeaderInfo::subject, "Hello there"},
        FieldCase{"B utf-8", "Subject: =?UTF-8?B?7JWI64WV7ZWY7IS47JqU?=\r\n\r\n",
                  &HeaderInfo::subject, Cp949("안녕하세요")},
        FieldCase{"B euc-kr", "Subject: =?euc-kr?b?vsiz58fPvLy/5A==?=\r\n\r\n",
                  &HeaderInfo::subject, Cp949("안녕하세요")},
        FieldCase{"B ks_c_5601-1987 with code page 949 syllables",
                  "Subject: =?ks_c_5601-1987?B?jGO55rCix88=?=\r\n\r\n", &HeaderInfo::subject,
                  Cp949("똠방각하")},
        FieldCase{"Q utf-8", "Subject: =?utf-8?Q?=ED=95=9C=ea=b8=80?=\r\n\r\n",
                  &HeaderInfo::subject, Cp949("한글")},
        FieldCase{"Q underscore is a space", "Subject: =?us-ascii?q?Hello_World?=\r\n\r\n",
                  &HeaderInfo::subject, "Hello World"},
        FieldCase{"Q lone equals sign dropped", "Subject: =?us-ascii?q?a=zb?=\r\n\r\n",
                  &HeaderInfo::subject, "azb"},
        FieldCase{"words on two lines, character split between them",
                  "Subject: =?utf-8?B?7JWI6w==?=\r\n =?utf-8?B?hZXtlZjshLjsmpQ=?=\r\n\r\n",
                  &HeaderInfo::subject, Cp949("안녕하세요")},
        FieldCase{"blank between two words dropped",
                  "Subject: =?utf-8?q?ab?= \t =?utf-8?q?cd?=\r\n\r\n", &HeaderInfo::subject,
                  "abcd"},
        FieldCase{"text around a word kept", "Subject: Re: =?utf-8?q?x?= now\r\n\r\n",
                  &HeaderInfo::subject, "Re: x now"},
        FieldCase{"unmappable character", "Subject: =?utf-8?B?8J+YgA==?=!\r\n\r\n",
                  &HeaderInfo::subject, "?!"},
        FieldCase{"unknown encoding adds nothing", "Subject: a =?utf-8?x?abc?= b\r\n\r\n",
                  &HeaderInfo::subject, "a  b"},
        FieldCase{"unclosed word is text", "Subject: Price =? cheap\r\n\r\n", &HeaderInfo::subject,
                  "Price =? cheap"},
        FieldCase{"last byte '=' kept", "Subject: 1+1=\r\n\r\n", &HeaderInfo::subject, "1+1="},
        FieldCase{"raw 8-bit bytes kept", "Subject: \xB1\xA4\xB0\xED\r\n\r\n", &HeaderInfo::subject,
                  "\xB1\xA4\xB0\xED"},
        FieldCase{"continuation joined without a space", "Subject: Hello\r\n   World \r\n\r\n",
                  &HeaderInfo::subject, "HelloWorld"},
        FieldCase{"value only on the continuation line", "Subject:\r\n\tlate\r\n\r\n",
                  &HeaderInfo::subject, "late"},
        FieldCase{"LF line ends", "Subject: lf\nX: y\n\nSubject: body\n", &HeaderInfo::subject,
                  "lf"},
        FieldCase{"header section ends at the empty line", "Subject: a\r\n\r\nSubject: b\r\n",
                  &HeaderInfo::subject, "a"}));

// Content-Transfer-Encoding is "7bit" when the header is absent, and Message-ID keeps its angle
// brackets.
INSTANTIATE_TEST_SUITE_P(
    OtherFields, HeaderFields,
    testing::Values(FieldCase{"transfer encoding default", "Subject: a\r\n\r\n",
                              &HeaderInfo::transferEncoding, "7bit"},
                    FieldCase{"transfer encoding", "Content-Transfer-Encoding: base64\r\n\r\n",
                              &HeaderInfo::transferEncoding, "base64"},
                    FieldCase{"message id", "Message-ID: <1@example.com>\r\n\r\n",
                              &HeaderInfo::messageId, "<1@example.com>"}));

// SplitAddress appends to name and email rather than replacing them. With 4098 'n' plus a space
// before "<", both outputs stay unchanged, address included. With 4097 'n' directly before "<",
// both are extended.
TEST(SplitAddress, AppendsAndDropsAnOverLongDisplayName) {
    std::string name = "kept", email = "kept";
    pelorin::SplitAddress(std::string(4098, 'n') + " <x@example.com>", name, email);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(email, "kept");
    pelorin::SplitAddress(std::string(4097, 'n') + "<x@example.com>", name, email);
    EXPECT_EQ(name, "kept" + std::string(4097, 'n'));
    EXPECT_EQ(email, "keptx@example.com");
}

// Values of a repeated header are joined with nothing between them under the lowered name, so a
// lookup in any case matches. headerLines keeps each raw line, the continuation "\tby c" included,
// five in all.
TEST(HeaderMap, RepeatedHeadersRunTogetherUnderTheLoweredName) {
    HeaderInfo record =
        Parse("Received: from a\r\nReceived: from b\r\n\tby c\r\nX-Empty:\r\nDate: Mon\r\n\r\n");
    EXPECT_STREQ(record.GetHeader("received"), "from afrom bby c");
    EXPECT_STREQ(record.GetHeader("RECEIVED"), "from afrom bby c");
    EXPECT_STREQ(record.GetHeader("date"), "Mon");
    EXPECT_EQ(record.headers.count("x-empty"), 0u);  // an empty value is dropped
    EXPECT_EQ(record.headerLines.size(), 5u);
    EXPECT_EQ(record.headerLines[2], "\tby c");
}

// A 90-byte name puts the colon at index 90, inside the first 91 bytes. A 91-byte name puts it at
// index 91, so that line is not filed.
TEST(HeaderMap, ColonMustStandWithinTheFirst91Bytes) {
    std::string at90(90, 'a'), at91(91, 'b');
    HeaderInfo record = Parse(at90 + ": yes\r\n" + at91 + ": no\r\nno colon here\r\n\r\n");
    EXPECT_STREQ(record.GetHeader(at90), "yes");
    // A missing name gives an empty string, not null.
    EXPECT_STREQ(record.GetHeader(at91), "");
    EXPECT_EQ(record.headers.size(), 1u);
    EXPECT_EQ(record.headerLines.size(), 3u);  // every line is kept raw all the same
}

// The 2000 's' bytes and 100 't' bytes unfold to 2100 bytes, which are cut to 2047. The raw
// continuation line keeps its leading space, making it 101 bytes.
TEST(HeaderMap, UnfoldedValueIsCutTo2047Bytes) {
    std::string mail =
        "Subject: " + std::string(2000, 's') + "\r\n " + std::string(100, 't') + "\r\n\r\n";
    HeaderInfo record = Parse(mail);
    EXPECT_EQ(record.subject.size(), 2047u);
    EXPECT_EQ(record.headerLines[1].size(), 101u);
}

TEST(ContentType, MultipartWithQuotedBoundary) {
    HeaderInfo record =
        Parse("Content-Type: multipart/mixed;\r\n boundary=\"=_a;b\"; Charset=\"EUC-KR\"\r\n\r\n");
    // The quoted boundary keeps its ';' and '=' but loses its quotes. The type is the text before
    // the first ';', and the parameter Charset is found under "charset" with its value's case
    // kept.
    EXPECT_TRUE(record.IsMultipart());
    EXPECT_STREQ(record.GetContentParam("type"), "multipart/mixed");
    EXPECT_STREQ(record.GetBoundary(), "=_a;b");
    EXPECT_STREQ(record.GetContentParam("charset"), "EUC-KR");
}

TEST(ContentType, Splits) {
    struct Case {
        std::string value;
        bool multipart;
        std::string type;
        std::string name;
    } cases[] = {
        {"text/plain; name==?utf-8?B?7ZmN?=", false, "text/plain", Cp949("홍")},
        {"Multipart/Alternative; boundary=x", true, "Multipart/Alternative", ""},
        {"multipart/mixed;;; boundary=\"b\";", true, "multipart/mixed", ""},
        {"multipart/mixed; boundary=b; name=" + std::string(480, 'x'), false, "", ""},
        {"text/html; name=\"first\"; name=second", false, "text/html", "second"},
    };
    // Encoded words in a parameter are decoded, and empty parameters between ';' are skipped. A
    // later parameter of the same name replaces an earlier one, unlike repeated headers, which run
    // together. A value carrying a 480-byte name yields no type, no name, and not multipart.
    for (const Case& c : cases) {
        HeaderInfo record = Parse("Content-Type: " + c.value + "\r\n\r\n");
        EXPECT_EQ(record.IsMultipart(), c.multipart) << c.value;
        EXPECT_EQ(record.GetContentParam("type"), c.type) << c.value;
        EXPECT_EQ(record.GetContentParam("name"), c.name) << c.value;
    }
}

TEST(ParseMailText, ReturnsTheBodyOffsetOrMinusOne) {
    const std::string mail = "A: 1\r\nB: 2\r\n\r\nbody";
    HeaderInfo record;
    // 14 is the length of "A: 1\r\nB: 2\r\n\r\n", which is where "body" starts.
    EXPECT_EQ(pelorin::ParseMailText(mail, 0, mail.size(), record), 14);
    HeaderInfo noBreak;
    EXPECT_EQ(pelorin::ParseMailText(std::string_view("A: 1\r\nB: 2"), 0, 10, noBreak), -1);
    EXPECT_STREQ(noBreak.GetHeader("b"), "2");  // what was read is filed all the same
    HeaderInfo empty;
    // A start equal to the end gives -1 with nothing read.
    EXPECT_EQ(pelorin::ParseMailText(mail, 5, 5, empty), -1);
    HeaderInfo ranged;  // nothing is read at or past the end offset
    // Line B runs from offset 6 to 12, past the end offset 8, so it is not read and b is missing.
    EXPECT_EQ(pelorin::ParseMailText(mail, 0, 8, ranged), -1);
    EXPECT_STREQ(ranged.GetHeader("b"), "");
}

TEST(ParseMailText, FileAndBufferGiveTheSameRecord) {
    const std::string mail =
        "Received: x\r\n\ty\r\nFrom: \"A\" <a@b.c>\r\nSubject: =?utf-8?q?s?=\r\n\r\nbody\r\n";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(mail.data(), 1, mail.size(), file);
    HeaderInfo fromFile, fromBuffer;
    int64_t fileEnd = pelorin::ParseMailText(file, 0, mail.size(), fromFile);
    int64_t bufferEnd = pelorin::ParseMailText(mail, 0, mail.size(), fromBuffer);
    std::fclose(file);
    // Both readers must agree on the body offset as well as on the filed headers and raw lines.
    EXPECT_EQ(fileEnd, bufferEnd);
    EXPECT_EQ(fromFile.headers, fromBuffer.headers);
    EXPECT_EQ(fromFile.headerLines, fromBuffer.headerLines);
    EXPECT_EQ(fromFile.fromName, "A");
    EXPECT_EQ(fromFile.subject, "s");
}

// A header section that never ends is read up to the limit only, from a file
// and from memory alike: the record holds the whole lines within the limit,
// and the result says the input ran out. A sparse file of gigabytes without
// a line end is mapped as the buffer too; the cap makes a whole read fail
// here instead of exhausting the machine. A section that ends right at the
// limit is read whole, as before.
TEST(ParseMailText, AHeaderThatNeverEndsIsReadUpToTheLimitOnly) {
    constexpr auto kLimit = static_cast<int64_t>(platform::kMailHeaderLimit);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("header-limit-" + std::to_string(getpid()));
    std::string lines;
    while (static_cast<int64_t>(lines.size()) < kLimit - 2) lines += "X-Line: value\r\n";
    lines.resize(static_cast<std::size_t>(kLimit - 2));
    lines.back() = '\n';  // the last line is cut short, and still a line
    struct Case {
        const char* what;
        std::string start;  // the input's first bytes
        int64_t size;       // zeros after them up to this size
        int64_t result;
        std::size_t linesRead;
        const char* subject;
    };
    const std::string head = "From: A <a@b.c>\r\nSubject: s\r\n";
    // Counting LF bytes gives the number of whole lines in one copy.
    const std::size_t lineCount =
        static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    // In the first case the zeros after two header lines never form a line end, so only those two
    // lines are read. In the second, the first copy fits within the limit and the second copy's
    // first line would cross it, so lineCount lines are read. In the third, "\r\n" at kLimit - 2
    // ends the section exactly at kLimit, which is returned as the body offset.
    const Case cases[] = {
        {"sparse gigabytes without a line end", head, int64_t(4) << 30, -1, 2, "s"},
        {"lines that never end", lines + lines + lines, 0, -1, lineCount, ""},
        {"a section that ends at the limit", lines + "\r\nbody", 0, kLimit, lineCount, ""},
    };
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.start;
        // A size of 0 means the file is just its start bytes; otherwise resize_file pads it with
        // zeros up to that size.
        const int64_t size = c.size ? c.size : static_cast<int64_t>(c.start.size());
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The whole file is mapped read-only, so the buffer parse sees exactly the bytes the
        // stream parse reads.
        void* mapped =
            ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        // fdopen hands the descriptor to the stream, so the fclose below also closes fd.
        std::FILE* file = ::fdopen(fd, "rb");
        HeaderInfo fromFile, fromBuffer;
        EXPECT_EQ(pelorin::ParseMailText(file, 0, size, fromFile), c.result);
        EXPECT_EQ(pelorin::ParseMailText(std::string_view(static_cast<const char*>(mapped),
                                                          static_cast<std::size_t>(size)),
                                         0, size, fromBuffer),
                  c.result);
        ::munmap(mapped, static_cast<std::size_t>(size));
        std::fclose(file);
        // Both readers must keep the same raw lines and filed headers, whichever way the input
        // ended.
        EXPECT_EQ(fromFile.headerLines.size(), c.linesRead);
        EXPECT_EQ(fromFile.headerLines, fromBuffer.headerLines);
        EXPECT_EQ(fromFile.headers, fromBuffer.headers);
        EXPECT_EQ(fromFile.subject, c.subject);
    }
    std::filesystem::remove(path);
}

}  // namespace
