/*
 * Tests RegExp directly: compiling a pattern, and searching for the offset and text of the
 * leftmost match. It also covers the hints compiling derives (first byte, anchoring, required
 * literal), captured groups, and the patterns Compile refuses. Korean text is written in UTF-8 and
 * converted to CP949, so the double-byte cases see the bytes the matcher sees.
 */
#include "PelorinLibrary/match/regexp.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/codepage.h"

namespace {

using pelorin::match::RegExp;

std::string cp(const char* utf8) {
    return platform::codepage::utf8ToCp949(utf8);
}

struct SearchCase {
    std::string pattern;
    std::string text;
    // The expected Search result, -1 when nothing matches; matched is then empty.
    int offset;
    std::string matched;
};

void expectSearches(const std::vector<SearchCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("pattern \"" + c.pattern + "\" text \"" + c.text + "\"");
        RegExp re;
        // ASSERT_EQ returns from expectSearches at the first refused pattern, so the cases after
        // it in the list go unchecked.
        ASSERT_EQ(re.Compile(c.pattern.c_str()), 1);
        EXPECT_EQ(re.Search(c.text.c_str()), c.offset);
        EXPECT_EQ(re.lastMatch(), c.matched);
    }
}

TEST(RegExp, AnchorsAnyAndEscapes) {
    // "$" matches empty at the text's end, 3 for "abc"; "a..c" fails on "abc" because each '.'
    // must take a byte.
    expectSearches({
        {"sp.m", "spam mail", 0, "spam"},
        {"^now", "buy now", -1, ""},
        {"now$", "buy now", 4, "now"},
        {"^buy now$", "buy now", 0, "buy now"},
        {"^$", "", 0, ""},
        {"$", "abc", 3, ""},
        {"", "abc", 0, ""},
        {"", "", 0, ""},
        {"a\\.b", "axb a.b", 4, "a.b"},
        {"\\d", "5d", 1, "d"},  // no class escapes: \d is the letter d
        {"\\(x\\)", "f(x)", 1, "(x)"},
        {"a..c", "abc", -1, ""},
    });
}

TEST(RegExp, SetsAndRanges) {
    // ']' first in a set or right after '^' is a member, as is '-' first or last; "[a-c-e]" holds
    // 'd'.
    expectSearches({
        {"[0-9]+", "tel 02-555", 4, "02"},
        {"[^ ]+@[a-z]+\\.com", "mail joe@example.com now", 5, "joe@example.com"},
        {"[]x]", "a]", 1, "]"},
        {"[^]]", "]]b", 2, "b"},
        {"[a-]", "b-", 1, "-"},
        {"[-a]", "b-", 1, "-"},
        {"[x\\]", "\\", 0, "\\"},  // a backslash is an ordinary member
        {"[a-c-e]", "zd", 1, "d"},
        {"[^a-z]", "abc1", 3, "1"},
        {"[.]", "a.", 1, "."},
    });
}

TEST(RegExp, ClosuresAndAlternation) {
    // "(ab)*c" on "ababac" finds only the final c at 5, because the 'a' before it breaks every
    // longer try. "(q|[^a]x)" fails on "aax" since the byte before x is 'a'.
    expectSearches({
        {"ab*c", "ac abbbc", 0, "ac"},
        {"a+b", "caaab", 1, "aaab"},
        {"colou?r", "color colour", 0, "color"},
        {"x*", "abc", 0, ""},
        {".*b", "abab", 0, "abab"},  // longest first, backing off
        {"a.*b", "xxa-b-b-", 2, "a-b-b"},
        {"a|b|c", "xxc", 2, "c"},
        {"cat|", "dog", 0, ""},  // an empty alternative matches the empty string
        {"(ab|cd)+e", "xcdabe", 1, "cdabe"},
        {"(ab)*c", "ababac", 5, "c"},
        {"(ab)*c", "ababc", 0, "ababc"},
        {"(a|ab)(c|bcd)(d*)", "abcd", 0, "abcd"},  // first alternative that leads to a match
        {"(foo|foobar)x", "foobarx", 0, "foobarx"},
        {"(a?)?b", "b", 0, "b"},
        {"(x+y)+z", "xyxxyz", 0, "xyxxyz"},
        // Where a match may start when no single first byte is known.
        {"(^a|b)", "ab", 0, "a"},
        {"(^a|b)", "xab", 2, "b"},
        {"(a|b*)c", "xxc", 2, "c"},
        {"([0-9]|x+)y", "--7y", 2, "7y"},
        {"(q|[^a]x)", "aax", -1, ""},
        {"(q|.x)", "aax", 1, "ax"},
        {"(a|b)*$", "xyz", 3, ""},
    });
}

TEST(RegExp, DoubleByteLiterals) {
    const std::string wide = "\x81\x61";  // one Korean syllable whose trail byte is 'a'
    // The lone 'a' at offset 1 is the syllable's trail byte, so "a" is found at 2 and "x*ab" finds
    // nothing in wide + "b". "[^a]" takes the whole syllable even though its trail byte is 'a'.
    expectSearches({
        {cp("광고"), cp("무료 광고 메일"), 5, cp("광고")},
        {cp("(광고|홍보)"), cp("신제품 홍보"), 7, cp("홍보")},
        {cp("^\\(광고\\)"), cp("(광고) 안내"), 0, cp("(광고)")},
        // A repeated Korean character repeats as a whole.
        {cp("X광*Y"), cp("X광광Y"), 0, cp("X광광Y")},
        {cp("X광*Y"), "XY", 0, "XY"},
        {cp("X광+Y"), "XY", -1, ""},
        {cp("X광?Y"), cp("X광Y"), 0, cp("X광Y")},
        // A trail byte is never taken for the start of a match.
        {"a", wide + "a", 2, "a"},
        {"(a)", wide + "a", 2, "a"},
        {"[a-z]+", wide + "bc", 2, "bc"},
        {"x*ab", wide + "b", -1, ""},
        {"x*ab", wide + "ab", 2, "ab"},
        // A set holds a Korean character when it holds both of its bytes.
        {"[^ ]+", cp("광고 x"), 0, cp("광고")},
        {"[\xA1-\xFE]+", cp("x광고y"), 1, cp("광고")},
        {"[^a]*b", wide + "b", 0, wide + "b"},
    });
}

TEST(RegExp, Refusals) {
    const std::string tooLong(40000, 'a');
    // Refused here: a repetition with nothing before it, one applied to another repetition, and *
    // or + over something that may match empty. So are unbalanced parentheses or brackets, empty
    // or reversed sets, a trailing backslash, ten groups and a 40000-byte pattern.
    for (const std::string& pattern : std::vector<std::string>{"*a",
                                                               "+a",
                                                               "?a",
                                                               "(*a)",
                                                               "a|*b",
                                                               "a**",
                                                               "a+?",
                                                               "a*+",
                                                               "x??",
                                                               "(a*)*",
                                                               "(a?)+",
                                                               "(^)*",
                                                               "($)+",
                                                               "(a|)*",
                                                               "(a",
                                                               "a)",
                                                               "(a))",
                                                               "((a)",
                                                               "[abc",
                                                               "[",
                                                               "[]",
                                                               "[^]",
                                                               "[z-a]",
                                                               "a\\",
                                                               "(((((((((( a))))))))))",
                                                               "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)",
                                                               tooLong}) {
        SCOPED_TRACE(pattern.substr(0, 40));
        RegExp re;
        EXPECT_EQ(re.Compile(pattern.c_str()), 0);
        // A RegExp whose Compile was refused, with nothing compiled before, finds nothing.
        EXPECT_EQ(re.Search("a"), -1);
    }
    RegExp re;
    EXPECT_EQ(re.Compile(nullptr), 0);
    // A null pattern is refused without counting as a compile.
    EXPECT_FALSE(re.compiledOnce());
    for (const std::string& pattern : std::vector<std::string>{
             "(a)(b)(c)(d)(e)(f)(g)(h)(i)", "(a?)?", "[z-z]", std::string(30000, 'a')}) {
        SCOPED_TRACE(pattern.substr(0, 40));
        EXPECT_EQ(re.Compile(pattern.c_str()), 1);
    }
}

TEST(RegExp, RefusedPatternKeepsThePreviousProgram) {
    RegExp re;
    ASSERT_EQ(re.Compile("spam"), 1);
    const auto program = re.program();
    EXPECT_EQ(re.Compile("a**"), 0);
    // The refused Compile left the program as it was, so the search still finds "spam".
    EXPECT_EQ(re.program(), program);
    EXPECT_EQ(re.Search("no spam"), 3);
}

struct HintCase {
    std::string pattern;
    int firstByte;
    bool anchored;
    // firstByte 0 means no single first byte is known; required is a literal every match must
    // contain, empty when there is none.
    std::string required;
};

TEST(RegExp, Hints) {
    const std::vector<HintCase> cases = {
        {"abc", 'a', false, ""},          {"^abc", 0, true, ""},
        {"a*bcd*efg", 0, false, "efg"},   {"x+hello(world|there)", 0, false, "hello"},
        {"x*ab.cd", 0, false, "cd"},       // equally long: the last wins
        {"a*(foo|barbaz)", 0, false, ""},  // alternatives are not required
        {"a*b?", 0, false, ""},           {"a*xy|b", 0, false, ""},
        {"(ab)c", 0, false, ""},          {cp("광고"), 0xB1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        RegExp re;
        ASSERT_EQ(re.Compile(c.pattern.c_str()), 1);
        EXPECT_EQ(re.firstByte(), c.firstByte);
        EXPECT_EQ(re.anchored(), c.anchored);
        EXPECT_EQ(std::string(re.requiredLiteral()), c.required);
    }
    RegExp re;
    ASSERT_EQ(re.Compile("a*(foo|barbaz)"), 1);
    // Without a required literal from the alternatives, the search still finds the match at 0.
    EXPECT_EQ(re.Search("aaafoo"), 0);
}

TEST(RegExp, Captures) {
    RegExp re;
    ASSERT_EQ(re.Compile("(a|ab)(c|bcd)(d*)"), 1);
    // Alternative a takes offset 1, c fails on 'b', bcd takes 2 to 5 and d* matches empty at 5;
    // group 0 is the whole match.
    ASSERT_EQ(re.Search("xabcd"), 1);
    EXPECT_EQ(re.captureStart(0), 1);
    EXPECT_EQ(re.captureEnd(0), 5);
    EXPECT_EQ(re.captureStart(1), 1);
    EXPECT_EQ(re.captureEnd(1), 2);
    EXPECT_EQ(re.captureStart(2), 2);
    EXPECT_EQ(re.captureEnd(2), 5);
    EXPECT_EQ(re.captureStart(3), 5);
    EXPECT_EQ(re.captureEnd(3), 5);
    // A group the pattern doesn't have reports -1.
    EXPECT_EQ(re.captureStart(4), -1);

    // A repeated group keeps its last round; a round undone by backtracking
    // leaves no trace.
    ASSERT_EQ(re.Compile("(a|b)+c"), 1);
    ASSERT_EQ(re.Search("abac"), 0);
    // Rounds 'a', 'b', 'a'; the last spans 2 to 3.
    EXPECT_EQ(re.captureStart(1), 2);
    EXPECT_EQ(re.captureEnd(1), 3);
    ASSERT_EQ(re.Compile("(x)*xy"), 1);
    // The star first takes both x's, then gives one back for "xy"; group 1 keeps only the first
    // round, 0 to 1.
    ASSERT_EQ(re.Search("xxy"), 0);
    EXPECT_EQ(re.captureStart(1), 0);
    EXPECT_EQ(re.captureEnd(1), 1);

    // A failed search clears lastMatch and the captures.
    EXPECT_EQ(re.Search("nothing"), -1);
    EXPECT_EQ(re.lastMatch(), "");
    EXPECT_EQ(re.captureStart(0), -1);
}

TEST(RegExp, NothingCompiledFindsNothing) {
    RegExp re;
    // Searching before any Compile finds nothing, and so does searching a null text.
    EXPECT_EQ(re.Search("abc"), -1);
    ASSERT_EQ(re.Compile("b"), 1);
    EXPECT_EQ(re.Search(nullptr), -1);
}

}  // namespace
