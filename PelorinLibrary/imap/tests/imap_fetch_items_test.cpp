// The item argument of FETCH as clients write it: a parenthesised list, or a
// single item without parentheses (as fetchmail and curl send it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

TEST(ImapFetchItems, BareItemsAndParenthesisedLists) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::string message = "From: Ann <ann@example.org>\r\nSubject: one\r\n\r\nbody\r\n";
    const std::string size = std::to_string(message.size());
    const fs::path source = server.dir().path() / "source";
    writeFile(source, message);
    ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1), 1);

    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    client.command("s", "SELECT INBOX");

    using Lines = std::vector<std::string>;
    const struct {
        std::string command;
        Lines answer;
    } cases[] = {
        // A bare item is taken whole.
        {"FETCH 1 RFC822.SIZE", {"* 1 FETCH (RFC822.SIZE " + size + " )"}},
        {"FETCH 1 UID", {"* 1 FETCH (UID 1 )"}},
        // A UID FETCH answer names its UID also when not asked to.
        {"UID FETCH 1 BODY[]",
         {"* 1 FETCH (UID 1 BODY[] {" + size + "}", "From: Ann <ann@example.org>", "Subject: one",
          "", "body", " )"}},
        // A parenthesised list loses exactly its parentheses.
        {"FETCH 1 (RFC822.SIZE)", {"* 1 FETCH (RFC822.SIZE " + size + " )"}},
        {"FETCH 1 (UID RFC822.SIZE)", {"* 1 FETCH (UID 1 RFC822.SIZE " + size + " )"}},
        {"FETCH 1 (BODY.PEEK[HEADER.FIELDS (SUBJECT)])",
         {"* 1 FETCH (BODY[HEADER.FIELDS (SUBJECT)] {16}", "Subject: one", "", " )"}},
        // Items this server does not offer, bare or not, answer nothing; an
        // unbalanced list is one unknown item.
        {"FETCH 1 RFC822.HEADER", {"* 1 FETCH ()"}},
        {"FETCH 1 (RFC822.HEADER)", {"* 1 FETCH ()"}},
        {"FETCH 1 (UID", {"* 1 FETCH ()"}},
        // Fewer than three characters stay a parsing error.
        {"FETCH 1 ()", {}},
        {"FETCH 1 ab", {}},
        {"FETCH 1", {}},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string tag = "f" + std::to_string(++number);
        Lines expected = c.answer;
        expected.push_back(tag + (expected.empty()                 ? " BAD parsing error"
                                  : c.command.rfind("UID", 0) == 0 ? " OK UID FETCH completed."
                                                                   : " OK FETCH completed."));
        EXPECT_EQ(client.command(tag, c.command), expected) << c.command;
    }
}

// Header sections are the message's header lines up to the first empty one,
// each ended with CR LF whatever the file used: a header in LF lines, one
// folded over several lines, one without an empty line after it, and a
// message whose file went away after SELECT (empty sections, no size).
TEST(ImapFetchItems, HeaderSectionsOfUnusualMessages) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::vector<std::string> messages = {
        "From: lf@example.org\nSubject: lf only\n  folded\nX-Odd: yes\n\nbody lf\n",
        "From: Ann <ann@example.org>\r\nSubject: one\r\n folded part\r\n\tmore\r\n"
        "NoColonLine\r\nTo: b@example.org\r\n\r\nbody\r\n",
        "From: noend@example.org\r\nSubject: no end",
        "From: gone@example.org\r\n\r\nx\r\n",
    };
    for (const std::string& message : messages) {
        const fs::path source = server.dir().path() / "source";
        writeFile(source, message);
        ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 0), 1);
    }
    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    client.command("s", "SELECT INBOX");
    fs::remove(server.dir().path() / "INBOX" / "mesg00000004.msg");

    using Lines = std::vector<std::string>;
    EXPECT_EQ(client.command("a", "FETCH 1:* (BODY.PEEK[HEADER])"),
              (Lines{"* 1 FETCH (BODY[HEADER] {64}",
                     "From: lf@example.org",
                     "Subject: lf only",
                     "  folded",
                     "X-Odd: yes",
                     "",
                     " )",
                     "* 2 FETCH (BODY[HEADER] {98}",
                     "From: Ann <ann@example.org>",
                     "Subject: one",
                     " folded part",
                     "\tmore",
                     "NoColonLine",
                     "To: b@example.org",
                     "",
                     " )",
                     "* 3 FETCH (BODY[HEADER] {44}",
                     "From: noend@example.org",
                     "Subject: no end",
                     "",
                     " )",
                     "* 4 FETCH (BODY[HEADER] {2}",
                     "",
                     " )",
                     "a OK FETCH completed."}));
    // A named header comes with its continuation lines; a line without a
    // colon is no header of any name, also not of an empty one.
    EXPECT_EQ(client.command("b", "FETCH 1:2 (BODY.PEEK[HEADER.FIELDS (subject \"x-odd\" \"\")])"),
              (Lines{"* 1 FETCH (BODY[HEADER.FIELDS (subject \"x-odd\" \"\")] {42}",
                     "Subject: lf only", "  folded", "X-Odd: yes", "", " )",
                     "* 2 FETCH (BODY[HEADER.FIELDS (subject \"x-odd\" \"\")] {37}", "Subject: one",
                     " folded part", "\tmore", "", " )", "b OK FETCH completed."}));
    EXPECT_EQ(client.command("c", "FETCH 4 (UID RFC822.SIZE BODY.PEEK[] FLAGS)"),
              (Lines{"* 4 FETCH (UID 4 RFC822.SIZE -1 BODY[] {0}", " FLAGS () )",
                     "c OK FETCH completed."}));
}
