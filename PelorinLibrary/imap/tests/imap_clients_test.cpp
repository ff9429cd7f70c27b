// The server against real IMAP clients on 127.0.0.1: Python's imaplib walking
// every command, fetchmail sizing a folder, curl and mutt reading a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::string mail(const std::string& subject, const std::string& body) {
    return "From: Ann <ann@example.org>\r\nTo: box@example.org\r\nSubject: " + subject +
           "\r\n\r\n" + body + "\r\n";
}

// Stores messages into a folder (INBOX unless named) the way the host does.
void storeMessages(const TempDir& dir, const std::vector<std::string>& messages,
                   const std::string& folder = "INBOX") {
    fs::create_directories(dir.path() / folder);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const fs::path source = dir.path() / ("source" + std::to_string(i));
        writeFile(source, messages[i]);
        ASSERT_EQ(SaveTempFileToImap(folder.c_str(), source.c_str(), 0, 0, 0, 0, 0, 1), 1);
        fs::remove(source);
    }
}

// The subjects of the message files in a folder's directory, sorted.
std::vector<std::string> subjectsOnDisk(const fs::path& folder) {
    std::vector<std::string> subjects;
    if (!fs::is_directory(folder)) return subjects;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename();
        if (name.rfind("mesg", 0) != 0 || item.path().extension() != ".msg") continue;
        const std::string text = readFile(item.path());
        const std::size_t at = text.find("Subject: ");
        subjects.push_back(at == std::string::npos
                               ? std::string("?")
                               : text.substr(at + 9, text.find("\r\n", at) - at - 9));
    }
    std::sort(subjects.begin(), subjects.end());
    return subjects;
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

namespace {

// The flags of every message of INBOX as a fresh client sees them.
std::vector<std::string> inboxFlags(int port) {
    LineClient client(port);
    client.line();
    client.command("l", "LOGIN u p");
    client.command("s", "SELECT INBOX");
    return client.command("f", "FETCH 1:* (FLAGS)");
}

}  // namespace

// fetchmail gets the folder's size list (bare "FETCH 1:2 RFC822.SIZE") but no
// message: it asks for each header with RFC822.HEADER, which this server
// answers with an empty item list, and none of its options (fetchall, keep,
// auth, limits) makes it ask another way; its body request would have been
// BODY.PEEK[TEXT], which is not offered either. It then skips every message
// and leaves the folder as it was. The test pins that dialogue down.
TEST(ImapClients, FetchmailSizesTheFolderButCannotFetchHeaders) {
    if (access("/usr/bin/fetchmail", X_OK) != 0) GTEST_SKIP() << "fetchmail is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::string first = mail("first", "one"), second = mail("second", "a longer two");
    storeMessages(server.dir(), {first, second});

    const fs::path home = server.dir().path() / "home";
    fs::create_directory(home);
    const fs::path delivered = home / "delivered";
    const fs::path rc = home / "fetchmailrc";
    writeFile(rc, "poll 127.0.0.1 protocol IMAP service " + std::to_string(server.port()) +
                      " auth password\n  user \"user\" password \"secret\" is \"user\" here\n"
                      "  folder INBOX fetchall keep\n");
    fs::permissions(rc, fs::perms::owner_read | fs::perms::owner_write);
    std::string output;
    const int status =
        runCommand("HOME=" + home.string() + " FETCHMAILHOME=" + home.string() + " fetchmail -f " +
                       rc.string() + " --nosyslog --sslproto '' -v --mda \"/bin/sh -c 'cat >> " +
                       delivered.string() + "'\"",
                   &output);
    EXPECT_EQ(status, 1) << output;  // fetchmail's "no mail" status
    for (const std::string& line : {
             std::string("IMAP< A0002 OK LOGIN completed"),
             std::string("2 messages for user at 127.0.0.1 (folder INBOX)."),
             std::string("IMAP> A0004 FETCH 1:2 RFC822.SIZE"),
             "IMAP< * 1 FETCH (RFC822.SIZE " + std::to_string(first.size()) + " )",
             "IMAP< * 2 FETCH (RFC822.SIZE " + std::to_string(second.size()) + " )",
             std::string("IMAP> A0005 FETCH 1 RFC822.HEADER"),
             std::string("IMAP< * 1 FETCH ()"),
             "couldn't fetch headers, message user@127.0.0.1:1 (" + std::to_string(first.size()) +
                 " octets)",
             std::string("IMAP< * BYE IMAP4rev1 Server logging out"),
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_FALSE(fs::exists(delivered));
    // Nothing was marked or removed.
    EXPECT_EQ(inboxFlags(server.port()),
              (std::vector<std::string>{"* 1 FETCH (FLAGS () )", "* 2 FETCH (FLAGS () )",
                                        "f OK FETCH completed."}));
}

// curl's URL form selects the folder and fetches one message with the bare
// item BODY[], by UID or by position; the message arrives byte for byte and
// is marked \Seen.
TEST(ImapClients, CurlReadsOneMessage) {
    if (access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::string first = mail("first", "one"), second = mail("second", "two");
    storeMessages(server.dir(), {first, second});
    const std::string base = "imap://127.0.0.1:" + std::to_string(server.port()) + "/INBOX";

    const struct {
        std::string url;
        const std::string& message;
    } cases[] = {
        {base + ";UID=2", second},
        {base + "/;MAILINDEX=1", first},
    };
    for (const auto& c : cases) {
        std::string output;
        const int status =
            runCommand("curl -s -S --max-time 20 -u user:secret '" + c.url + "'", &output);
        EXPECT_EQ(status, 0) << c.url << "\n" << output;
        EXPECT_EQ(output, c.message) << c.url;
    }
    EXPECT_EQ(inboxFlags(server.port()),
              (std::vector<std::string>{"* 1 FETCH (FLAGS (\\Seen ) )",
                                        "* 2 FETCH (FLAGS (\\Seen ) )", "f OK FETCH completed."}));
}

namespace {

// Runs mutt on a pseudo-terminal against the server's INBOX with the keys
// pushed and the settings added to a plain configuration; returns what it
// printed.
std::string runMutt(RunningServer& server, const fs::path& home, const std::string& settings,
                    const std::string& keys) {
    fs::create_directories(home);
    writeFile(home / "muttrc",
              "set imap_user=user\nset imap_pass=secret\nset header_cache=\n"
              "set message_cachedir=\nset ssl_starttls=no\nset ssl_force_tls=no\n"
              "set mail_check=0\nset wait_key=no\n" +
                  settings);
    std::string output;
    runCommand("HOME=" + home.string() + " TERM=vt100 timeout 30 script -qec \"mutt -n -F " +
                   (home / "muttrc").string() +
                   " -f imap://127.0.0.1:" + std::to_string(server.port()) +
                   "/INBOX -e 'push \\\"" + keys + "\\\"'\" /dev/null < /dev/null",
               &output);
    return output;
}

bool muttIsInstalled() {
    return access("/usr/bin/mutt", X_OK) == 0 && access("/usr/bin/script", X_OK) == 0;
}

}  // namespace

// mutt lists the folder (FLAGS, INTERNALDATE, sizes and a HEADER.FIELDS list
// in one parenthesised FETCH) and reads a message with the bare item
// BODY.PEEK[]; run on a pseudo-terminal with pushed keys, it pipes the first
// message out (with its line ends as LF) and quits.
TEST(ImapClients, MuttPipesTheFirstMessage) {
    if (!muttIsInstalled()) GTEST_SKIP() << "mutt or script is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::string first = mail("first", "one");
    storeMessages(server.dir(), {first, mail("second", "two")});

    const fs::path home = server.dir().path() / "home";
    const fs::path piped = home / "piped";
    // A folder directory that exists: otherwise mutt first asks to create
    // ~/Mail, and that prompt swallows the pushed keys.
    const std::string output =
        runMutt(server, home, "set folder=" + home.string() + "\n",
                "<first-entry><pipe-message>cat > " + piped.string() + "<enter><quit>");
    std::string expected = first;
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
        expected.replace(at, 2, "\n");
    EXPECT_EQ(readFile(piped), expected) << output;
}

// mutt saving a message to a folder that does not exist: it asks STATUS,
// copies with UID COPY and, only when that succeeded, deletes and expunges
// the original. Told that the folder is missing (and set not to ask), it
// creates it and copies again: the message ends in the new folder, and in no
// case is it lost.
TEST(ImapClients, MuttSavingToAMissingFolderKeepsTheMessage) {
    if (!muttIsInstalled()) GTEST_SKIP() << "mutt or script is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    storeMessages(server.dir(), {mail("first", "one"), mail("second", "two")});

    const std::string output =
        runMutt(server, server.dir().path() / "home",
                "set folder=imap://127.0.0.1:" + std::to_string(server.port()) +
                    "/\nset confirmcreate=no\nset confirmappend=no\nset delete=yes\n",
                "<first-entry><save-message>=Missing<enter><sync-mailbox><quit>");
    EXPECT_EQ(subjectsOnDisk(server.dir().path() / "Missing"), std::vector<std::string>{"first"})
        << output;
    EXPECT_EQ(subjectsOnDisk(server.dir().path() / "INBOX"), std::vector<std::string>{"second"})
        << output;
}

// Python's imaplib saving to other mailboxes as clients do, then deleting on
// the selected one: an APPEND elsewhere leaves INBOX selected, so STORE and
// EXPUNGE remove INBOX's first message; a move to a missing mailbox is
// refused (COPY and APPEND with TRYCREATE, STATUS with NO), so the original
// stays and nothing is created or told to the host.
TEST(ImapClients, ImaplibSavingToOtherMailboxesDeletesOnlyWhatItMeant) {
    const struct {
        const char* name;
        std::vector<std::string> inbox, work;
        std::size_t notifications;
    } cases[] = {
        {"append-then-delete", {"in-2"}, {"work-1", "work-2"}, 1},
        {"move-to-missing", {"in-1", "in-2"}, {"work-1"}, 0},
    };
    for (const auto& c : cases) {
        RunningServer server;
        ASSERT_EQ(server.started(), 1);
        storeMessages(server.dir(), {mail("in-1", "a"), mail("in-2", "b")});
        storeMessages(server.dir(), {mail("work-1", "c")}, "Work");
        std::string output;
        const int status =
            runCommand("/usr/bin/python3 " IMAP_TEST_DIR "/imaplib_save_elsewhere.py " +
                           std::to_string(server.port()) + " " + c.name,
                       &output);
        EXPECT_EQ(status, 0) << c.name << "\n" << output;
        EXPECT_EQ(subjectsOnDisk(server.dir().path() / "INBOX"), c.inbox) << c.name;
        EXPECT_EQ(subjectsOnDisk(server.dir().path() / "Work"), c.work) << c.name;
        EXPECT_FALSE(fs::exists(server.dir().path() / "Missing")) << c.name;
        EXPECT_EQ(server.window().received().size(), c.notifications) << c.name;
    }
}

// mbsync pulls a folder into a local Maildir: it lists UIDs and flags, then
// fetches each message by UID and matches every answer to its request by
// the UID in it. All messages arrive whole, and a second run finds nothing
// new to pull.
TEST(ImapClients, MbsyncPullsEveryMessageOfAFolder) {
    if (access("/usr/bin/mbsync", X_OK) != 0) GTEST_SKIP() << "mbsync is not installed";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::vector<std::string> messages = {mail("one", "first body"),
                                               mail("two", "second body"),
                                               mail("three", std::string(3000, 'x'))};
    storeMessages(server.dir(), messages);

    const fs::path home = server.dir().path() / "home";
    const fs::path local = home / "local";
    fs::create_directories(local);
    writeFile(home / "mbsyncrc", "IMAPAccount server\nHost 127.0.0.1\nPort " +
                                     std::to_string(server.port()) +
                                     "\nUser user\nPass secret\nSSLType None\nAuthMechs LOGIN\n\n"
                                     "IMAPStore far\nAccount server\n\n"
                                     "MaildirStore near\nPath " +
                                     local.string() + "/\nInbox " + (local / "INBOX").string() +
                                     "\n\nChannel pull\nFar :far:\nNear :near:\nPatterns INBOX\n"
                                     "Create Near\nSync Pull\nSyncState *\n");
    for (int run = 0; run < 2; ++run) {
        std::string output;
        const int status = runCommand("HOME=" + home.string() + " timeout 60 mbsync -c " +
                                          (home / "mbsyncrc").string() + " pull",
                                      &output);
        EXPECT_EQ(status, 0) << "run " << run << "\n" << output;
    }
    std::vector<std::string> pulled;
    for (const char* sub : {"new", "cur"}) {
        const fs::path dir = local / "INBOX" / sub;
        if (!fs::is_directory(dir)) continue;
        for (const auto& item : fs::directory_iterator(dir)) {
            // mbsync adds a header line of its own, its transaction mark.
            std::string text = readFile(item.path());
            const std::size_t mark = text.find("\nX-TUID: ");
            if (mark != std::string::npos) text.erase(mark + 1, text.find('\n', mark + 1) - mark);
            pulled.push_back(text);
        }
    }
    std::vector<std::string> expected;
    for (std::string text : messages) {
        // mbsync keeps LF line ends in a Maildir.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
            text.replace(at, 2, "\n");
        expected.push_back(text);
    }
    std::sort(pulled.begin(), pulled.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(pulled.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(pulled[i] == expected[i]) << "message " << i << " differs";
}

// Twenty imaplib sessions append, list, fetch, flag and expunge in one folder
// at once: no message is lost, doubled or served with another's content.
// PELORIN_IMAP_LOAD_SECONDS sets how long (20 s unless given).
TEST(ImapClients, TwentyImaplibSessionsLoseDoubleAndMixNothing) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const char* seconds = std::getenv("PELORIN_IMAP_LOAD_SECONDS");
    std::string output;
    const int status =
        runCommand("/usr/bin/python3 " IMAP_TEST_DIR "/imaplib_load.py " +
                       std::to_string(server.port()) + " " + (seconds ? seconds : "20") + " 20",
                   &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("load complete"), std::string::npos) << output;
    std::printf("%s", output.c_str());
}
