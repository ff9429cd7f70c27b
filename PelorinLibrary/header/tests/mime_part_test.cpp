/*
 * Tests FindBodyPart, which parses a mail into a MimePart tree. A leaf part keeps the text after
 * its empty header line as its body, and a multipart part gets one child for each part between its
 * boundary delimiters. The cases check where the preamble and part bodies end, what the bodies
 * flag leaves out, how cut-off or malformed multipart mail comes out, and that nesting stops at
 * kMaxMimeDepth. They also check that the FILE overload builds the same tree as the string one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PelorinLibrary/header/mime_part.h"

namespace {

using pelorin::FindBodyPart;
using pelorin::MimePart;

// Two levels of multipart. The outer boundary is quoted in its parameter and the inner one is
// bare, and the mail ends with a second "--outer" line after the closing "--outer--" delimiter.
const std::string kMixed =
    "From: a@example.com\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--outer\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "first\r\n"
    "--outer\r\n"
    "Content-Type: multipart/alternative; boundary=inner\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "plain\r\n"
    "--inner\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<b>html</b>\r\n"
    "--inner--\r\n"
    "--outer--\r\n"
    "epilogue\r\n"
    "--outer\r\n";

TEST(FindBodyPart, LeafKeepsItsBodyAfterTheEmptyLine) {
    auto part = FindBodyPart(std::string_view("Subject: s\r\n\r\nline 1\r\nline 2\r\n"), true);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->isMultipart);
    // A non-multipart body runs to the end of the mail as it is, with its final CR LF kept.
    EXPECT_EQ(part->body, "line 1\r\nline 2\r\n");
    EXPECT_STREQ(part->header.GetSubject(), "s");
    EXPECT_TRUE(part->children.empty());
}

TEST(FindBodyPart, MultipartTreeFollowsTheBoundaries) {
    auto root = FindBodyPart(kMixed, true);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isMultipart);
    EXPECT_STREQ(root->header.GetFromEmail(), "a@example.com");
    // The preamble, like every part body in this mail, ends without the CR LF that comes before
    // the next delimiter line.
    EXPECT_EQ(root->body, "preamble");
    ASSERT_EQ(root->children.size(), 2u);  // nothing after the closing delimiter

    const MimePart& first = *root->children[0];
    EXPECT_FALSE(first.isMultipart);
    EXPECT_STREQ(first.header.GetContentParam("type"), "text/plain");
    EXPECT_EQ(first.body, "first");

    const MimePart& alternative = *root->children[1];
    EXPECT_TRUE(alternative.isMultipart);
    ASSERT_EQ(alternative.children.size(), 2u);
    EXPECT_EQ(alternative.children[0]->body, "plain");
    EXPECT_STREQ(alternative.children[1]->header.GetContentParam("type"), "text/html");
    EXPECT_EQ(alternative.children[1]->body, "<b>html</b>");
}

TEST(FindBodyPart, WithoutBodiesTheRootKeepsOnlyItsHeader) {
    auto root = FindBodyPart(kMixed, false);
    // Passing false leaves out only the root's own preamble: the children still carry their
    // bodies, as the next check shows.
    EXPECT_TRUE(root->body.empty());
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->body, "first");
}

TEST(FindBodyPart, OddMultipartShapes) {
    struct Case {
        const char* what;
        std::string mail;
        std::size_t children;
        std::string lastBody;
    } cases[] = {
        {"cut off before the closing delimiter",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b\n\ntwo\n", 2, "two\n"},
        {"no delimiter at all", "Content-Type: multipart/mixed; boundary=b\n\njust text\n", 0, ""},
        {"no boundary parameter", "Content-Type: multipart/mixed\n\n--\n--x\n", 0, ""},
        {"header section never ends", "Content-Type: multipart/mixed; boundary=b", 0, ""},
        {"empty part", "Content-Type: multipart/mixed; boundary=b\n\n--b\n--b--\n", 1, ""},
    };
    // The mails use bare LF line ends. A last part with no closing delimiter keeps its text and
    // trailing LF, and a part with nothing before the next delimiter is still a child, with an
    // empty body. With no delimiter line, no boundary parameter or no end to the header section,
    // the root has no children.
    for (const Case& c : cases) {
        auto root = FindBodyPart(c.mail, true);
        ASSERT_NE(root, nullptr) << c.what;
        ASSERT_EQ(root->children.size(), c.children) << c.what;
        if (c.children) EXPECT_EQ(root->children.back()->body, c.lastBody) << c.what;
    }
}

TEST(FindBodyPart, DeepNestingStopsAtTheDepthLimit) {
    std::string mail;
    // Each level's only part starts with the next level's header, so the tree would be 5000 deep
    // without the limit. The "x" after the number means no level's delimiter is a prefix of
    // another's, as "--b1x" is not a prefix of "--b10x".
    for (int level = 0; level < 5000; ++level)
        mail += "Content-Type: multipart/mixed; boundary=b" + std::to_string(level) + "x\n\n--b" +
                std::to_string(level) + "x\n";
    auto root = FindBodyPart(mail, false);
    int depth = 0;
    // Counts the parent-to-child steps down the first children until it reaches a part with none.
    for (const MimePart* part = root.get(); !part->children.empty(); part = part->children[0].get())
        ++depth;
    EXPECT_EQ(depth, pelorin::kMaxMimeDepth);
}

TEST(FindBodyPart, FileGivesTheSameTreeAndNullWithoutAFile) {
    EXPECT_EQ(FindBodyPart(nullptr, 100, true), nullptr);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(kMixed.data(), 1, kMixed.size(), file);
    // After the write the file position is at the end, so getting the same tree back shows that
    // this overload reads the size bytes from the start of the file.
    auto root = FindBodyPart(file, static_cast<int64_t>(kMixed.size()), true);
    std::fclose(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->body, "preamble");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[1]->children[1]->body, "<b>html</b>");
}

}  // namespace
