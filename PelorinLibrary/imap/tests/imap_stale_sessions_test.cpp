// Sessions whose snapshot of a folder went stale: another session expunged
// a message they still list, and a new mail arrived after. They must never
// read, change or delete a message they did not see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::string mail(const std::string& subject) {
    return "From: ann@example.org\r\nSubject: " + subject + "\r\n\r\nbody of " + subject + "\r\n";
}

// A client logged in with INBOX selected.
struct Selected {
    explicit Selected(int port) : client(port) {
        client.line();
        client.command("l", "LOGIN u p");
        client.command("s", "SELECT INBOX");
    }
    LineClient client;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The subjects of INBOX as a fresh session lists them, in order.
std::vector<std::string> inboxSubjects(int port) {
    Selected fresh(port);
    std::vector<std::string> subjects;
    for (const std::string& line :
         fresh.client.command("f", "FETCH 1:* (BODY[HEADER.FIELDS (SUBJECT)])")) {
        if (line.rfind("Subject: ", 0) == 0) subjects.push_back(line.substr(9));
    }
    return subjects;
}

}  // namespace

TEST(ImapStaleSessions, ExpungedThenAppendedMailIsNotSeenOrDeletedByTheStaleSession) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    Selected a(server.port());
    ASSERT_EQ(appendMessage(a.client, "p1", mail("one")), "p1 OK APPEND completed.");
    ASSERT_EQ(appendMessage(a.client, "p2", mail("two")), "p2 OK APPEND completed.");
    a.client.command("s2", "SELECT INBOX");
    a.client.command("d", "STORE 2 +FLAGS (\\Deleted)");

    Selected b(server.port());
    EXPECT_EQ(b.client.command("x", "EXPUNGE").back(), "x OK EXPUNGE completed.");
    LineClient c(server.port());
    c.line();
    c.command("l", "LOGIN u p");
    ASSERT_EQ(appendMessage(c, "p3", mail("three")), "p3 OK APPEND completed.");
    EXPECT_EQ(inboxSubjects(server.port()), (std::vector<std::string>{"one", "three"}));

    // A still lists the expunged message 2: it reads nothing of the new mail,
    // its flag change writes no record back, and its EXPUNGE deletes nothing.
    const std::string fetched = joined(a.client.command("f", "FETCH 2 (BODY[])"));
    EXPECT_EQ(fetched.find("three"), std::string::npos) << fetched;
    a.client.command("t", "STORE 2 +FLAGS (\\Seen)");
    a.client.command("x", "EXPUNGE");
    EXPECT_EQ(inboxSubjects(server.port()), (std::vector<std::string>{"one", "three"}));

    pelorin::MailStore store(server.dir().root());
    store.Load("INBOX");
    ASSERT_EQ(store.Count(), 2);
    EXPECT_NE(store.EntryAt(1)->fileName, store.EntryAt(2)->fileName);
}

// COPY and the host's SaveTempFileToImap hand out names the same way: a name
// freed by an expunge is never given to another message.
TEST(ImapStaleSessions, NamesFreedByAnExpungeAreNeverHandedOutAgain) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    fs::create_directory(server.dir().path() / "Work");
    const fs::path source = server.dir().path() / "source";
    writeFile(source, mail("host"));
    ASSERT_EQ(SaveTempFileToImap("Work", source.c_str(), 0, 0, 0, 1, 0, 0), 1);
    ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 0), 1);

    Selected work(server.port());
    work.client.command("w", "SELECT Work");
    work.client.command("x", "EXPUNGE");
    ASSERT_FALSE(fs::exists(server.dir().path() / "Work" / "mesg00000001.msg"));
    work.client.command("i", "SELECT INBOX");
    work.client.command("c", "COPY 1 Work");
    ASSERT_EQ(SaveTempFileToImap("Work", source.c_str(), 0, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(fs::exists(server.dir().path() / "Work" / "mesg00000001.msg"));
    EXPECT_TRUE(fs::exists(server.dir().path() / "Work" / "mesg00000002.msg"));
    EXPECT_TRUE(fs::exists(server.dir().path() / "Work" / "mesg00000003.msg"));
}

// A folder removed and made again hands out its first file names anew: the
// host is told the sender of the message now under a name, never that of the
// one that had it before.
TEST(ImapStaleSessions, AFolderMadeAgainTellsTheHostItsNewSenders) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const fs::path source = server.dir().path() / "source";
    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    for (const std::string sender : {"old@example.org", "new@example.org"}) {
        ASSERT_EQ(client.command("c", "CREATE Work").back(), "c OK CREATE completed.");
        writeFile(source, "From: " + sender + "\r\nSubject: s\r\n\r\nbody\r\n");
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(SaveTempFileToImap("Work", source.c_str(), 0, 0, 1, 0, 0, 0), 1);
        client.command("s", "SELECT Work");
        EXPECT_EQ(client.command("f", "STORE 1:2 -FLAGS.SILENT (\\Flagged)").back(),
                  "f OK STORE completed.");
        client.command("i", "SELECT INBOX");
        ASSERT_EQ(client.command("d", "DELETE Work").back(), "d OK DELETE completed.");
    }
    const std::vector<Notification> expected = {
        {"SPAM", "PASS", "mesg00000001.msg", "old@example.org"},
        {"SPAM", "PASS", "mesg00000002.msg", "old@example.org"},
        {"SPAM", "PASS", "mesg00000001.msg", "new@example.org"},
        {"SPAM", "PASS", "mesg00000002.msg", "new@example.org"},
    };
    EXPECT_EQ(server.window().received(), expected);
}
