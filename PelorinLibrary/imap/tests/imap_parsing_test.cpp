// The session's line handling: tokens, sequence sets and mailbox names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelorinLibrary/imap/command_tokenizer.h"
#include "PelorinLibrary/imap/mailbox_name.h"
#include "PelorinLibrary/imap/sequence_set.h"

using pelorin::TokenizeCommandLine;
using Tokens = std::vector<std::string>;

// The cases pin down these rules. Text joined to the front of a quote or list is dropped, as with
// x"quoted part". An unclosed quote or list runs to the end of the line. At most nine tokens are
// kept. A line of 998 characters still tokenizes, while 999 gives no tokens at all.
TEST(CommandTokenizer, SplitsWordsQuotesAndLists) {
    const struct {
        std::string line;
        Tokens tokens;
    } cases[] = {
        {"a1 LIST \"\" \"*\"", {"a1", "LIST", "\"\"", "\"*\""}},
        {"a2 FETCH 1:3 (FLAGS UID)", {"a2", "FETCH", "1:3", "(FLAGS UID)"}},
        {"a3 FETCH 1 (BODY.PEEK[HEADER.FIELDS (FROM TO)] UID)",
         {"a3", "FETCH", "1", "(BODY.PEEK[HEADER.FIELDS (FROM TO)] UID)"}},
        {"a4 SELECT \"My (odd) box\"", {"a4", "SELECT", "\"My (odd) box\""}},
        {"  a5   NOOP  ", {"a5", "NOOP"}},
        {"a6 x\"quoted part\" ab(c d)", {"a6", "\"quoted part\"", "(c d)"}},
        {"a7 SELECT \"unfinished", {"a7", "SELECT", "\"unfinished"}},
        {"a8 FETCH 1 (FLAGS", {"a8", "FETCH", "1", "(FLAGS"}},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11",
         {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}},
        {"", {}},
        {std::string(998, 'x'), {std::string(998, 'x')}},
        {std::string(999, 'x'), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TokenizeCommandLine(c.line), c.tokens) << c.line;
}

// Position n has UID 10n, so "20:40" by UID covers UIDs 20, 30 and 40, which are positions 2 to 4.
// A reversed range like "5:3" matches nothing, yet "*:2" takes 1 and 2. An open end, junk between
// commas and an overflowing bound are also covered.
TEST(SequenceSet, RangesAndOpenBounds) {
    const struct {
        const char* set;
        bool byUid;
        std::vector<int> matched;  // positions 1..6 whose UID is 10 * position
    } cases[] = {
        {"1:*", false, {1, 2, 3, 4, 5, 6}},
        {"*", false, {1, 2, 3, 4, 5, 6}},
        {"*", true, {1, 2, 3, 4, 5, 6}},
        {"2:3", false, {2, 3}},
        {"1:2,4", false, {1, 2, 4}},
        {"5:3", false, {}},
        {"20:40", true, {2, 3, 4}},
        {"*:2", false, {1, 2}},
        {"4:", false, {}},
        {",,x,3", false, {3}},
        {"1:2222222222222222222222222222", false, {}},
    };
    for (const auto& c : cases) {
        const auto set = pelorin::SequenceSet::Parse(c.set);
        std::vector<int> matched;
        // Matches is given the position, the UID and whether the set counts by UID.
        for (int n = 1; n <= 6; ++n)
            if (set.Matches(n, n * 10, c.byUid)) matched.push_back(n);
        EXPECT_EQ(matched, c.matched) << c.set << (c.byUid ? " by UID" : "");
    }
}

// The positions worked out from the ranges are the ones Matches names, in
// order and each once, whatever the ranges' order, overlaps and bounds.
TEST(SequenceSet, PositionsAreWhatMatchesNames) {
    // These are the earlier texts plus a zero bound, an unordered list with overlaps, a range past
    // the end of small folders and a large upper bound.
    const char* const sets[] = {"1:*",       "*",   "2:3",         "1:2,4", "5:3",
                                "*:2",       "4:",  ",,x,3",       "0:2",   "9,2:4,3,1",
                                "3:*,2,2:3", "7:9", "1:2222222222"};
    for (const char* text : sets) {
        const auto set = pelorin::SequenceSet::Parse(text);
        // Counts 0 and 1 cover empty and single-message folders. With 5, "7:9" lies wholly past
        // the end, while 8 cuts through it.
        for (int32_t count : {0, 1, 5, 8}) {
            std::vector<int32_t> named;
            for (int32_t n = 1; n <= count; ++n)
                if (set.Matches(n, 0, false)) named.push_back(n);
            // Positions must equal the list found one by one: ascending and without repeats, even
            // for "9,2:4,3,1".
            EXPECT_EQ(set.Positions(count), named) << text << " of " << count;
        }
    }
}

// Per the cases, surrounding quotes come off, even when repeated. A "~/" prefix is dropped, while
// a lone "~" stays. Any name with a ".." path level becomes empty, but ".." inside a level's name
// is kept.
TEST(MailboxName, Normalisation) {
    const struct {
        const char* given;
        const char* name;
    } cases[] = {
        {"INBOX", "INBOX"},
        {"\"INBOX\"", "INBOX"},
        {"\"\"\"Work/Sub\"\"", "Work/Sub"},
        {"~/Work", "Work"},
        {"\"~/Work\"", "Work"},
        {"\"\"", ""},
        {"&vBvHQA- &07jJwNVo-", "inbox"},
        {"&vBvHQA- &07jJwNVo-/Sub", "inbox/Sub"},
        {"~", "~"},
        {"..", ""},
        {"\"../..\"", ""},
        {"Work/../..", ""},
        {"~/../x", ""},
        {"a..b/..c/d..", "a..b/..c/d.."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelorin::NormaliseMailboxName(c.given), c.name) << c.given;
}
