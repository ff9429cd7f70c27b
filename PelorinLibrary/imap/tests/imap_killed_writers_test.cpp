// Processes killed while writing to the mailbox store: the store stays whole
// (every message file complete, with one record), and the temporary files
// they left go when the server starts next.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

}  // namespace

TEST(ImapKilledWriters, TemporaryFilesOfKilledWritersGoAtTheNextStart) {
    TempDir dir;
    fs::create_directory(dir.path() / "INBOX");
    const std::string message =
        "From: ann@example.org\r\nSubject: big\r\n\r\n" + std::string(2 << 20, 'b') + "\r\n";
    writeFile(dir.path() / "source", message);
    std::mt19937 random(2115);
    for (int round = 0; round < 250; ++round) {
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Adds messages (a copy through a temporary file, an index
            // rewrite) and flags them (a record written in place).
            InitImapServer(0, dir.root().c_str());
            pelorin::MailStore store(dir.root());
            for (;;) {
                SaveTempFileToImap("INBOX", (dir.path() / "source").c_str(), 0, 0, 0, 0, 0, 1);
                store.Load("INBOX");
                if (store.Count() > 6) store.DeleteMessage(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 20000));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);

        InitImapServer(0, dir.root().c_str());
        ASSERT_EQ(ImapServerStart("localhost", freePort()), 1);
        ImapServerStop();
        pelorin::MailStore store(dir.root());
        store.Load("INBOX");
        // Only the index, the number file and whole messages with a record.
        std::set<std::string> expected = {"mail.vsm"};
        for (int n = 1; n <= store.Count(); ++n) {
            expected.insert(store.EntryAt(n)->fileName);
            ASSERT_EQ(store.MessageSize(*store.EntryAt(n)), static_cast<long>(message.size()))
                << "round " << round;
        }
        std::set<std::string> found = namesIn(dir.path() / "INBOX");
        found.erase("mesgnum.vsm");
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

// A server process killed while a client's APPEND literal is arriving leaves
// its receiving file; the next start removes it.
TEST(ImapKilledWriters, AReceivingFileOfAKilledServerGoesAtTheNextStart) {
    TempDir dir;
    fs::create_directory(dir.path() / "INBOX");
    const int port = freePort();
    pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        InitImapServer(0, dir.root().c_str());
        ImapServerStart("localhost", port);
        for (;;) ::pause();
    }
    {
        auto connected = std::make_unique<LineClient>(port);
        for (int i = 0; i < 50 && !connected->connected(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            connected = std::make_unique<LineClient>(port);
        }
        LineClient& client = *connected;
        ASSERT_TRUE(client.connected());
        client.line();
        client.command("l", "LOGIN u p");
        client.send("a APPEND INBOX {100000}\r\n");
        ASSERT_EQ(client.line(), "+ Ready");
        client.send(std::string(5000, 'x'));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
    }
    std::size_t receiving = 0;
    for (const std::string& name : namesIn(dir.path())) receiving += name.rfind("append.", 0) == 0;
    ASSERT_EQ(receiving, 1u);
    InitImapServer(0, dir.root().c_str());
    ASSERT_EQ(ImapServerStart("localhost", freePort()), 1);
    ImapServerStop();
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"INBOX"}));
}
