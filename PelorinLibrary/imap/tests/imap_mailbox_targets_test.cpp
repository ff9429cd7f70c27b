// Commands that name a mailbox other than the selected one (APPEND, COPY,
// STATUS) and the answers to UID commands, line by line: the selection stays
// where the client put it, a missing mailbox is refused with nothing stored
// or told to the host, and every answer to a UID command names its message
// by UID.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::string mail(const std::string& subject) {
    return "From: Ann <ann@example.org>\r\nSubject: " + subject + "\r\n\r\nbody of " + subject +
           "\r\n";
}

void store(const TempDir& dir, const std::string& folder,
           const std::vector<std::string>& subjects) {
    fs::create_directories(dir.path() / folder);
    const fs::path source = dir.path() / "source";
    for (const std::string& subject : subjects) {
        writeFile(source, mail(subject));
        ASSERT_EQ(SaveTempFileToImap(folder.c_str(), source.c_str(), 0, 0, 0, 0, 0, 0), 1);
    }
    fs::remove(source);
}

// The subjects of a folder as a fresh session lists them, in order.
std::vector<std::string> subjects(int port, const std::string& folder) {
    LineClient client(port);
    client.line();
    client.command("l", "LOGIN u p");
    client.command("s", "SELECT " + folder);
    std::vector<std::string> found;
    for (const std::string& line :
         client.command("f", "FETCH 1:* (BODY.PEEK[HEADER.FIELDS (SUBJECT)])"))
        if (line.rfind("Subject: ", 0) == 0) found.push_back(line.substr(9));
    return found;
}

// INBOX with in-1 and in-2, Work with work-1, and a client with INBOX
// selected.
struct TwoFolders {
    TwoFolders() {
        store(server.dir(), "INBOX", {"in-1", "in-2"});
        store(server.dir(), "Work", {"work-1"});
        client.line();
        client.command("l", "LOGIN u p");
        client.command("s", "SELECT INBOX");
    }
    RunningServer server;
    LineClient client{server.port()};
};

// Sends an APPEND of the message; the lines up to the tagged answer, the
// continuation request included (the literal goes only when asked for).
std::vector<std::string> append(LineClient& client, const std::string& tag,
                                const std::string& mailbox, const std::string& message) {
    client.send(tag + " APPEND " + mailbox + " (\\Seen) {" + std::to_string(message.size()) +
                "}\r\n");
    std::vector<std::string> lines{client.line()};
    if (lines[0] == "+ Ready") {
        client.send(message + "\r\n");
        for (;;) {
            lines.push_back(client.line());
            if (lines.back().rfind(tag + " ", 0) == 0 || lines.back()[0] == '<') break;
        }
    }
    return lines;
}

}  // namespace

TEST(ImapMailboxTargets, AppendLeavesTheSelectionAsItWas) {
    TwoFolders f;
    // Into another folder: no counts of that folder on the selected one.
    EXPECT_EQ(append(f.client, "a1", "Work", mail("work-2")),
              (std::vector<std::string>{"+ Ready", "a1 OK APPEND completed."}));
    EXPECT_EQ(f.client.command("d", "STORE 1 +FLAGS (\\Deleted)"),
              (std::vector<std::string>{"* 1 FETCH (FLAGS (\\Deleted ) UID 1)",
                                        "d OK STORE completed."}));
    EXPECT_EQ(f.client.command("e", "EXPUNGE"),
              (std::vector<std::string>{"* 1 EXPUNGE", "e OK EXPUNGE completed."}));
    // Into the selected folder: its new count, and the message is there.
    EXPECT_EQ(append(f.client, "a2", "INBOX", mail("in-3")),
              (std::vector<std::string>{"+ Ready", "* 2 EXISTS", "* 0 RECENT",
                                        "a2 OK APPEND completed."}));
    EXPECT_EQ(
        f.client.command("f", "FETCH 2 (UID FLAGS)"),
        (std::vector<std::string>{"* 2 FETCH (UID 3 FLAGS (\\Seen ) )", "f OK FETCH completed."}));

    EXPECT_EQ(subjects(f.server.port(), "INBOX"), (std::vector<std::string>{"in-2", "in-3"}));
    EXPECT_EQ(subjects(f.server.port(), "Work"), (std::vector<std::string>{"work-1", "work-2"}));
    EXPECT_EQ(f.server.window().received().size(), 2u);
}

// Each command naming a mailbox that does not exist is refused; APPEND
// before its literal is asked for. Nothing is created or stored, the host
// hears of nothing, and INBOX stays selected.
TEST(ImapMailboxTargets, MissingMailboxesAreRefused) {
    TwoFolders f;
    const struct {
        std::string command;
        std::string answerStart;
    } cases[] = {
        {"COPY 1 Missing", "c NO [TRYCREATE] "},
        {"UID COPY 1:2 Missing", "c NO [TRYCREATE] "},
        {"COPY 1 Work/Missing", "c NO [TRYCREATE] "},
        {"STATUS Missing (MESSAGES)", "c NO "},
        {"STATUS Work/Missing (MESSAGES UNSEEN)", "c NO "},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = f.client.command("c", c.command);
        ASSERT_EQ(lines.size(), 1u) << c.command;
        EXPECT_EQ(lines[0].rfind(c.answerStart, 0), 0u) << c.command << ": " << lines[0];
        EXPECT_EQ(lines[0].find("TRYCREATE") != std::string::npos,
                  c.answerStart.find("TRYCREATE") != std::string::npos)
            << c.command << ": " << lines[0];
    }
    for (const std::string mailbox : {"Missing", "Work/Missing", "\"Missing\""}) {
        const std::vector<std::string> lines = append(f.client, "a", mailbox, mail("lost"));
        ASSERT_EQ(lines.size(), 1u) << mailbox << ": " << lines[0];
        EXPECT_EQ(lines[0].rfind("a NO [TRYCREATE] ", 0), 0u) << mailbox << ": " << lines[0];
    }
    // The session goes on with INBOX selected.
    EXPECT_EQ(f.client.command("f", "FETCH 1:* (UID)"),
              (std::vector<std::string>{"* 1 FETCH (UID 1 )", "* 2 FETCH (UID 2 )",
                                        "f OK FETCH completed."}));
    EXPECT_FALSE(fs::exists(f.server.dir().path() / "Missing"));
    EXPECT_FALSE(fs::exists(f.server.dir().path() / "Work" / "Missing"));
    EXPECT_EQ(subjects(f.server.port(), "Work"), std::vector<std::string>{"work-1"});
    EXPECT_TRUE(f.server.window().received().empty());

    // Once created, the same commands store.
    EXPECT_EQ(f.client.command("m", "CREATE Missing").back(), "m OK CREATE completed.");
    EXPECT_EQ(f.client.command("c", "COPY 2 Missing").back(), "c OK COPY completed.");
    EXPECT_EQ(append(f.client, "a", "Missing", mail("saved")).back(), "a OK APPEND completed.");
    EXPECT_EQ(
        f.client.command("s", "STATUS Missing (MESSAGES)"),
        (std::vector<std::string>{"* STATUS Missing (MESSAGES 2 )", "s OK STATUS completed."}));
    EXPECT_EQ(subjects(f.server.port(), "Missing"), (std::vector<std::string>{"in-2", "saved"}));
}

// Every untagged FETCH answer to UID FETCH and UID STORE holds "UID n" once,
// whatever items were asked for; a FETCH by sequence number answers only
// the items asked for.
TEST(ImapMailboxTargets, EveryAnswerToAUidCommandCarriesTheUid) {
    TwoFolders f;
    const struct {
        std::string command;
        bool withUid;
    } cases[] = {
        {"UID FETCH 1:* (FLAGS)", true},
        {"UID FETCH 2 (BODY.PEEK[])", true},
        {"UID FETCH 1:2 (RFC822.SIZE INTERNALDATE)", true},
        {"UID FETCH 1 FLAGS", true},
        {"UID FETCH 1:* (UID FLAGS)", true},
        {"UID FETCH 1:* (FLAGS UID)", true},
        {"UID FETCH 1 (BODY.PEEK[HEADER.FIELDS (SUBJECT)])", true},
        {"UID FETCH 1 (ENVELOPE)", true},
        {"UID STORE 1:2 +FLAGS (\\Seen)", true},
        {"UID STORE 2 -FLAGS (\\Seen)", true},
        {"FETCH 1:* (FLAGS)", false},
        {"STORE 1 +FLAGS (\\Answered)", true},
    };
    for (const auto& c : cases) {
        // Each answer with the lines of its literals.
        std::vector<std::string> answers;
        for (const std::string& line : f.client.command("t", c.command)) {
            if (line.rfind("* ", 0) == 0 && line.find(" FETCH (") != std::string::npos)
                answers.push_back(line);
            else if (!answers.empty() && line.rfind("t ", 0) != 0)
                answers.back() += "\n" + line;
        }
        EXPECT_FALSE(answers.empty()) << c.command;
        for (const std::string& answer : answers) {
            const std::string uid = "UID " + std::to_string(std::stoul(answer.substr(2)));
            std::size_t count = 0;
            for (std::size_t at = answer.find("UID "); at != std::string::npos;
                 at = answer.find("UID ", at + 4))
                ++count;
            if (c.withUid) {
                EXPECT_EQ(count, 1u) << c.command << ": " << answer;
                EXPECT_TRUE(answer.find(uid + " ") != std::string::npos ||
                            answer.find(uid + ")") != std::string::npos)
                    << c.command << ": " << answer;
            } else {
                EXPECT_EQ(count, 0u) << c.command << ": " << answer;
            }
        }
    }
}
