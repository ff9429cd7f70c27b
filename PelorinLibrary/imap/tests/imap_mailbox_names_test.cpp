// Mailbox names are paths under the mailbox root: a name with a NUL or
// another control character is refused by every command that takes one
// (a NUL cut the path the system saw, and the walks below it never ended),
// and DELETE and LIST stay inside the store: no "." or empty level naming
// the folder above, no link leading out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

const char kCannot[] = " NO [CANNOT] ";

void storeOneMessage(const TempDir& dir) {
    const fs::path source = dir.path() / "source";
    writeFile(source, "From: ann@example.org\r\nSubject: kept\r\n\r\nbody\r\n");
    ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1), 1);
    fs::remove(source);
}

}  // namespace

TEST(ImapMailboxNames, ControlCharactersAreRefusedByEveryCommandAndTheServerStaysUp) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    storeOneMessage(server.dir());
    fs::create_directory(server.dir().path() / "Work");
    const std::vector<std::string> before = entriesBelow(server.dir().path());

    // # stands for the character.
    const std::vector<std::string> commands = {
        "DELETE \"#\"",        "DELETE \"Work/#\"",       "LIST \"\" \"#/*\"",
        "LIST \"#\" \"*\"",    "LSUB \"\" \"#/*\"",       "SELECT \"#\"",
        "EXAMINE \"#\"",       "STATUS \"#\" (MESSAGES)", "CREATE \"#\"",
        "CREATE \"New#Name\"", "RENAME \"#\" \"Other\"",  "RENAME \"Work\" \"Work#\"",
        "SUBSCRIBE \"#\"",     "UNSUBSCRIBE W#rk",        "APPEND \"#\" (\\Seen) {5}",
        "COPY 1 \"#\"",        "UID COPY 1:* \"Work#\"",
    };
    const std::vector<std::string> characters = {
        std::string(1, '\0'), "\x01", "\t", "\r", "\x1b", "\x7f"};
    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    ASSERT_EQ(client.command("s", "SELECT INBOX").back(), "s OK [READ-WRITE] SELECT completed.");
    int n = 0;
    for (const std::string& character : characters) {
        for (std::string command : commands) {
            for (std::size_t at; (at = command.find('#')) != std::string::npos;)
                command.replace(at, 1, character);
            const std::string tag = "t" + std::to_string(++n);
            const std::vector<std::string> answer = client.command(tag, command);
            const std::string shown =
                command + " with character " + std::to_string(static_cast<int>(character[0]));
            ASSERT_EQ(answer.size(), 1u) << shown << ": " << answer.front();
            EXPECT_EQ(answer.back().rfind(tag + kCannot, 0), 0u) << shown << ": " << answer.back();
            ASSERT_EQ(client.command("n", "NOOP").back(), "n OK NOOP completed") << shown;
        }
    }
    // The selection, the store and the host are as they were.
    EXPECT_EQ(client.command("f", "FETCH 1 (FLAGS)").size(), 2u);
    EXPECT_EQ(entriesBelow(server.dir().path()), before);
    EXPECT_TRUE(server.window().received().empty());
    LineClient next(server.port());
    EXPECT_EQ(next.line(), "* OK localhost IMAP4rev1 v1.0 server ready");
}

TEST(ImapMailboxNames, DeleteAndListStayInsideTheStore) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    storeOneMessage(server.dir());
    const fs::path root = server.dir().path();
    fs::create_directories(root / "Work" / "Sub");
    TempDir outside;
    fs::create_directories(outside.path() / "victim" / "deeper");
    writeFile(outside.path() / "victim" / "keep.txt", "kept");
    writeFile(outside.path() / "victim" / "deeper" / "keep.txt", "kept");
    fs::create_directory_symlink(outside.path() / "victim", root / "Linked");
    fs::create_directory_symlink(outside.path() / "victim", root / "Work" / "Linked");
    const std::vector<std::string> before = entriesBelow(root);

    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    // Names of the store itself, of INBOX under another spelling, and of
    // folders reached through a link.
    for (const std::string name :
         {".", "./", "/", "\"\"\"/\"", "INBOX/", "INBOX/.", "./INBOX", "Work/.", "Work//Sub/..",
          "Linked", "Linked/deeper", "Work/Linked"}) {
        const std::vector<std::string> answer = client.command("d", "DELETE " + name);
        EXPECT_EQ(answer.back().rfind("d NO ", 0) == 0 || answer.back().rfind("d BAD ", 0) == 0,
                  true)
            << name << ": " << answer.back();
    }
    EXPECT_EQ(entriesBelow(root), before);
    EXPECT_EQ(readFile(outside.path() / "victim" / "deeper" / "keep.txt"), "kept");

    // LIST from a folder reached through a link shows nothing of what lies
    // outside; a full LIST shows the links as no folders.
    EXPECT_EQ(client.command("a", "LIST \"\" \"Linked/*\""),
              (std::vector<std::string>{"a OK LIST completed."}));
    EXPECT_EQ(client.command("b", "LIST \"\" \"*\"").size(), 4u);  // INBOX, Work, Work/Sub, OK

    // A folder holding a link loses the link, not what it points to.
    EXPECT_EQ(client.command("c", "DELETE Work").back(), "c OK DELETE completed.");
    EXPECT_FALSE(fs::exists(root / "Work"));
    EXPECT_EQ(readFile(outside.path() / "victim" / "keep.txt"), "kept");
    EXPECT_EQ(readFile(outside.path() / "victim" / "deeper" / "keep.txt"), "kept");
}
