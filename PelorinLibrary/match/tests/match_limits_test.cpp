// Long texts and pathological patterns: the matcher keeps its choice points
// on the heap and stops at its step budget, so these end (with the right
// answer, or "no match" when the budget runs out) instead of crashing.
#include <gtest/gtest.h>

#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/match/regexp.h"

namespace {

using pelorin::match::RegExp;

const size_t kMegabyte = 1u << 20;

TEST(MatchLimits, OneMegabyteTextWithRepeatedGroups) {
    const std::string text = std::string(kMegabyte, 'a') + "c";
    struct Case {
        const char* pattern;
        int found;
    };
    for (const Case& c : {Case{"(a|b)*c", 1}, Case{"(a|b)+c", 1}, Case{"(aa|a)*c", 1},
                          Case{"(a)*c$", 1}, Case{".*c", 1}, Case{"^a*c$", 1}, Case{"[^c]*c", 1},
                          Case{"(a|b)*d", 0}, Case{"x(a|b)*c", 0}}) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(RegularExpression(text.c_str(), c.pattern), c.found);
    }
}

TEST(MatchLimits, OneMegabyteOfKoreanUnderASet) {
    std::string text;
    for (size_t i = 0; i < kMegabyte / 2; ++i) text += "\xB1\xA4";
    text += "!";
    EXPECT_EQ(RegularExpression(text.c_str(), "^[^!]*!$"), 1);
    EXPECT_EQ(RegularExpression(text.c_str(), "^[^!]*\xA4!"), 0);  // never half a character
}

TEST(MatchLimits, PathologicalPatternGivesUpWithNoMatch) {
    // Exponential for a backtracking matcher: every split of the a's is tried
    // at every offset before failing.
    const std::string shortText = std::string(40, 'a') + "b c";
    const std::string longText = std::string(kMegabyte, 'a') + "b c";
    for (const std::string* text : {&shortText, &longText}) {
        RegExp re;
        ASSERT_EQ(re.Compile("(a|aa)*c"), 1);
        EXPECT_EQ(re.Search(text->c_str()), -1);
        EXPECT_TRUE(re.gaveUp());
        EXPECT_EQ(RegularExpression(text->c_str(), "(a|aa)*c"), 0);
        EXPECT_EQ(RegularExpression(text->c_str(), "((a+)+)+c"), 0);
    }
}

TEST(MatchLimits, ManyTriesOverALongTextStillFind) {
    // No hint: every offset is tried with ten alternatives before the match
    // at the very end.
    const std::string text = std::string(kMegabyte, 'x') + "unsubscribe";
    EXPECT_EQ(RegularExpression(text.c_str(),
                                "(free|money|viagra|casino|loan|cheap|offer|winner|"
                                "prize|unsubscribe)"),
              1);
}

}  // namespace
