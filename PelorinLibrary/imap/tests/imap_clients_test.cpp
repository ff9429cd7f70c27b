// The server against real IMAP clients on 127.0.0.1: Python's imaplib walking
// every command, fetchmail downloading a folder, curl reading one message.
#include <gtest/gtest.h>

#include <string>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::string mail(const std::string& subject, const std::string& body) {
    return "From: Ann <ann@example.org>\r\nTo: box@example.org\r\nSubject: " + subject +
           "\r\n\r\n" + body + "\r\n";
}

// Stores messages into INBOX the way the host does.
void storeMessages(const TempDir& dir, const std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const fs::path source = dir.path() / ("source" + std::to_string(i));
        writeFile(source, messages[i]);
        ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1), 1);
        fs::remove(source);
    }
}

}  // namespace

TEST(ImapClients, ImaplibWalksEveryCommandWithExactResponses) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    std::string output;
    const int status = runCommand(
        "/usr/bin/python3 " IMAP_TEST_DIR "/imaplib_walk.py " + std::to_string(server.port()),
        &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("walk complete"), std::string::npos) << output;

    // Three appends and one \Flagged removal reached the host window.
    const std::vector<Notification> expected = {
        {"APPEND", "INBOX", "notuse", "ann@example.org"},
        {"APPEND", "INBOX", "notuse", "bob@example.org"},
        {"APPEND", "INBOX", "notuse", "cy@example.org"},
        {"SPAM", "PASS", "mesg00000003.msg", "cy@example.org"},
    };
    EXPECT_EQ(server.window().received(), expected);
    // What stayed on disk: INBOX with message 1, Work with the copy.
    const fs::path inbox = server.dir().path() / "INBOX";
    EXPECT_TRUE(fs::exists(inbox / "mesg00000001.msg"));
    EXPECT_FALSE(fs::exists(inbox / "mesg00000002.msg"));
    EXPECT_TRUE(fs::exists(server.dir().path() / "Work" / "mesg00000001.msg"));
}

// fetchmail logs in, selects the folder and counts its messages, but gets no
// message out: it asks for "FETCH 1:2 RFC822.SIZE" and "RFC822.HEADER", bare
// items without parentheses, and this server reads only parenthesised item
// lists (and has no RFC822.HEADER). The test pins that dialogue down.
TEST(ImapClients, FetchmailCountsTheFolderButGetsNoHeaders) {
    if (access("/usr/bin/fetchmail", X_OK) != 0) GTEST_SKIP() << "fetchmail is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    storeMessages(server.dir(), {mail("first", "one"), mail("second", "two")});

    const fs::path home = server.dir().path() / "home";
    fs::create_directory(home);
    const fs::path delivered = home / "delivered";
    const fs::path rc = home / "fetchmailrc";
    writeFile(rc, "poll 127.0.0.1 protocol IMAP service " + std::to_string(server.port()) +
                      " auth password\n  user \"user\" password \"secret\" is \"user\" here\n"
                      "  folder INBOX fetchall keep\n"
                      "  mda \"/bin/sh -c 'cat >> " +
                      delivered.string() + "'\"\n");
    fs::permissions(rc, fs::perms::owner_read | fs::perms::owner_write);
    std::string output;
    runCommand("HOME=" + home.string() + " FETCHMAILHOME=" + home.string() + " fetchmail -f " +
                   rc.string() + " --nosyslog --sslproto '' -v",
               &output);
    EXPECT_NE(output.find("IMAP< A0002 OK LOGIN completed"), std::string::npos) << output;
    EXPECT_NE(output.find("2 messages for user at 127.0.0.1 (folder INBOX)."), std::string::npos)
        << output;
    EXPECT_NE(output.find("IMAP< * 1 FETCH ()"), std::string::npos) << output;
    EXPECT_NE(output.find("IMAP< * BYE IMAP4rev1 Server logging out"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(delivered));
}

// curl's URL form (imap://host/INBOX;UID=1) asks for the bare item "BODY[]",
// which this server does not read, so curl finds no message in the answer.
// As a custom request with the item in parentheses the fetch is answered,
// but curl passes on only the untagged line, not the literal after it.
TEST(ImapClients, CurlGetsNoMessageForItsBareItem) {
    if (access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::string first = mail("first", "one");
    storeMessages(server.dir(), {first, mail("second", "two")});
    std::string output;
    const int status =
        runCommand("curl -s -S --max-time 20 -u user:secret 'imap://127.0.0.1:" +
                       std::to_string(server.port()) + "/INBOX' -X 'UID FETCH 1 (BODY[])'",
                   &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "* 1 FETCH (BODY[] {" + std::to_string(first.size()) + "}\r\n");

    output.clear();
    runCommand("curl -s -S --max-time 20 -u user:secret 'imap://127.0.0.1:" +
                   std::to_string(server.port()) + "/INBOX;UID=1'",
               &output);
    EXPECT_EQ(output, "curl: (8) Failed to parse FETCH response.\n");
}
