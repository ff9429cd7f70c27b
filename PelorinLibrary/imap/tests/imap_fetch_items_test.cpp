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
        {"UID FETCH 1 BODY[]",
         {"* 1 FETCH (BODY[] {" + size + "}", "From: Ann <ann@example.org>", "Subject: one", "",
          "body", " )"}},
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
