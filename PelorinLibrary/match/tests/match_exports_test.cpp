/*
 * Tests the exported CompareData and RegularExpression calls. CompareData's modes: 1 is
 * containment after lowering both buffers in place, 2 is equality ignoring case, 3 answers 1 only
 * for an empty text, and 4 is a regular-expression search; other modes give 0. Further tests cover
 * double-byte Korean characters, null pointers and refused patterns. They also cover more patterns
 * than the caches keep and calls from several threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "platform/core/codepage.h"

namespace {

// Source literals are UTF-8; the exports compare CP949 bytes.
std::string cp(const char* utf8) {
    return platform::codepage::utf8ToCp949(utf8);
}

// CompareData works on writable buffers (mode 1 lowers them in place).
int32_t compare(std::string text, std::string pattern, int32_t mode) {
    // The strings are taken by value, so mode 1's lowering changes only these copies and never the
    // case table.
    return CompareData(text.data(), pattern.data(), mode);
}

struct CompareCase {
    std::string text;
    std::string pattern;
    int32_t mode;
    // The expected return: 1 for a match, 0 otherwise.
    int32_t result;
};

TEST(CompareData, FourModes) {
    // An empty pattern gives 0 in modes 1, 2 and 4, although RegularExpression finds the empty
    // pattern in any text. Mode 3 looks only at whether the text is empty.
    const std::vector<CompareCase> cases = {
        {"Hello World", "WORLD", 1, 1},
        {"Hello World", "planet", 1, 0},
        {"Hello World", "", 1, 0},
        {"abc", "ABC", 2, 1},
        {"abc", "abcd", 2, 0},
        {"", "", 2, 0},
        {"", "", 3, 1},
        {"", "anything", 3, 1},
        {"x", "", 3, 0},
        {"x", "x", 3, 0},
        {"spam mail", "sp.m", 4, 1},
        {"spam mail", "^mail", 4, 0},
        {"spam mail", "*mail", 4, 0},
        {"spam mail", "", 4, 0},
        {"spam mail", "a**", 4, 0},
        {cp("무료 광고"), cp("광고$"), 4, 1},
        {cp("무료 광고"), cp("광고"), 1, 1},
        {cp("무료 광고"), cp("무료 광고"), 2, 1},
        {"abc", "abc", 0, 0},
        {"abc", "abc", 5, 0},
        {"abc", "abc", -1, 0},
    };
    for (const auto& c : cases) {
        // Labels a failing case with its text, pattern and mode.
        SCOPED_TRACE("\"" + c.text + "\" \"" + c.pattern + "\" mode " + std::to_string(c.mode));
        EXPECT_EQ(compare(c.text, c.pattern, c.mode), c.result);
    }
}

TEST(CompareData, ContainsLowersBothBuffersInPlace) {
    char text[] = "Hello World";
    char pattern[] = "WORLD";
    EXPECT_EQ(CompareData(text, pattern, 1), 1);
    EXPECT_STREQ(text, "hello world");
    EXPECT_STREQ(pattern, "world");

    // Only mode 1 touches the buffers.
    char other[] = "ABC";
    char otherPattern[] = "abc";
    EXPECT_EQ(CompareData(other, otherPattern, 2), 1);
    EXPECT_STREQ(other, "ABC");
}

TEST(CompareData, KoreanCharactersSurviveLowering) {
    // 0x81 0x41 and 0x81 0x61 are two different syllables; the trail byte 'A'
    // is not a letter.
    std::string text = "\x81\x41 MAIL";
    const std::string before = text;
    char pattern[] = "\x81\x61";
    // The trail byte stays as it is while the ASCII MAIL is lowered, and the two syllables still
    // differ.
    EXPECT_EQ(CompareData(text.data(), pattern, 1), 0);
    EXPECT_EQ(text, "\x81\x41 mail");
    // Mode 2 keeps the syllables apart but folds the ASCII X that follows a whole syllable.
    EXPECT_EQ(compare("\x81\x41", "\x81\x61", 2), 0);
    EXPECT_EQ(compare("\x81\x41X", "\x81\x41x", 2), 1);
}

TEST(MatchExports, NullPointersGiveZero) {
    char text[] = "abc";
    for (int32_t mode : {1, 2, 3, 4}) {
        EXPECT_EQ(CompareData(nullptr, text, mode), 0);
        EXPECT_EQ(CompareData(text, nullptr, mode), 0);
    }
    EXPECT_EQ(RegularExpression(nullptr, "a"), 0);
    EXPECT_EQ(RegularExpression("a", nullptr), 0);
}

TEST(RegularExpression, FindsThePatternAnywhere) {
    EXPECT_EQ(RegularExpression("buy now", "now$"), 1);
    EXPECT_EQ(RegularExpression("buy now", "^now"), 0);
    EXPECT_EQ(RegularExpression("anything", ""), 1);
    EXPECT_EQ(RegularExpression("", ""), 1);
    // Nine groups are accepted; a text spelling out the parentheses doesn't match, since they are
    // group markers. A tenth group gets the pattern refused, hence 0.
    EXPECT_EQ(RegularExpression("(a)(b)(c)(d)(e)(f)(g)(h)(i)", "(a)(b)(c)(d)(e)(f)(g)(h)(i)"), 0);
    EXPECT_EQ(RegularExpression("abcdefghi", "(a)(b)(c)(d)(e)(f)(g)(h)(i)"), 1);
    EXPECT_EQ(RegularExpression("abcdefghij", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"), 0);
    // Inside a set a backslash is an ordinary member.
    EXPECT_EQ(RegularExpression("\\", "[x\\]"), 1);
}

TEST(RegularExpression, RefusedPatternRightAfterAMatchingOne) {
    // A refused pattern must answer 0 even right after a call that matched.
    EXPECT_EQ(RegularExpression("aaa", "a"), 1);
    EXPECT_EQ(RegularExpression("aaa", "a**"), 0);
    EXPECT_EQ(RegularExpression("aaa", "(a"), 0);
    char text[] = "aaa";
    char refused[] = "a+?";
    EXPECT_EQ(CompareData(text, refused, 4), 0);
}

// Compiled patterns are kept between calls: cycling through more patterns
// than are kept, each one must still give its own answer, never that of a
// pattern it displaced.
TEST(RegularExpression, ManyPatternsInTurnKeepTheirOwnAnswers) {
    // 600 distinct patterns, more than the 256 the shared cache keeps, over three rounds, so later
    // rounds meet patterns that were let go and compiled again.
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 600; ++n) {
            const std::string pattern = "^x" + std::to_string(n) + "y$";
            const std::string text = "x" + std::to_string(n) + "y";
            // other differs only in its number, so an answer left over from a neighbouring pattern
            // would show.
            const std::string other = "x" + std::to_string(n + 1) + "y";
            ASSERT_EQ(RegularExpression(text.c_str(), pattern.c_str()), 1) << pattern;
            ASSERT_EQ(RegularExpression(other.c_str(), pattern.c_str()), 0) << pattern;
        }
    }
    // The 5001-byte pattern is over the length kept in the caches, so each call compiles it for
    // that call only.
    const std::string longPattern = std::string(5000, 'a') + "b";
    EXPECT_EQ(RegularExpression((std::string(5000, 'a') + "b").c_str(), longPattern.c_str()), 1);
    EXPECT_EQ(RegularExpression(std::string(5001, 'a').c_str(), longPattern.c_str()), 0);
}

TEST(RegularExpression, CallsFromSeveralThreadsAgree) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"(free|money)+ now", "get free money now"},
        {"[a-z]+@[a-z]+\\.com", "write to a@b.com"},
        {"^Subject: .*[Ff]ree", "Subject: all Free"},
    };
    std::vector<std::thread> threads;
    // Each thread counts failures in its own element, so no counter is written by two threads.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // The offset t starts each thread on a different pattern of the three.
                const auto& [pattern, text] = cases[static_cast<std::size_t>(i + t) % cases.size()];
                if (RegularExpression(text.c_str(), pattern.c_str()) != 1) ++wrong[t];
                if (RegularExpression("nothing here", pattern.c_str()) != 0) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Threads keep the patterns they used last beside the shared cache: with
// more patterns in turn than either keeps, and every thread going round
// from its own starting point, a pattern let go by the shared cache while a
// thread still holds it must go on answering for itself only.
TEST(RegularExpression, ThreadsCyclingManyPatternsKeepTheirOwnAnswers) {
    constexpr int kPatterns = 300;
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3 * kPatterns; ++i) {
                // Stride t + 1 from offset 37 * t sends the threads through the 300 patterns in
                // different orders. 300 is more than the 256 shared entries and more than the 128
                // slots a thread keeps.
                const int n = (i * (t + 1) + 37 * t) % kPatterns;
                const std::string pattern = "^x" + std::to_string(n) + "y$";
                const std::string text = "x" + std::to_string(n) + "y";
                const std::string other = "x" + std::to_string(n + 1) + "y";
                if (RegularExpression(text.c_str(), pattern.c_str()) != 1) ++wrong[t];
                if (RegularExpression(other.c_str(), pattern.c_str()) != 0) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
