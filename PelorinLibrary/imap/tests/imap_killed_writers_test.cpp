// Processes killed while writing to the mailbox store: the store stays whole
// (every message file complete, with one record), and the temporary files
// they left go when the server starts next.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/imap/mail_index_format.h"
#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// The message files of a folder directory ("mesg????????.msg").
std::set<std::string> messageFilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const std::string& name : namesIn(dir))
        if (name.size() == 16 && name.rfind("mesg", 0) == 0 && name.substr(12) == ".msg")
            names.insert(name);
    return names;
}

// How many records of the index, as it lies on disk, name each file.
std::map<std::string, int> recordsOnDisk(const fs::path& index) {
    const std::string bytes = readFile(index);
    std::map<std::string, int> named;
    for (std::size_t at = pelorin::kIndexHeaderSize; at + pelorin::kIndexRecordSize <= bytes.size();
         at += pelorin::kIndexRecordSize) {
        const pelorin::MessageEntry entry = pelorin::ParseIndexRecord(
            std::string_view(bytes).substr(at, pelorin::kIndexRecordSize));
        if (entry.uid != 0) ++named[entry.fileName];
    }
    return named;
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

// A server process killed at random moments while clients append and flag
// messages over IMAP and the host stores mail beside them: after every kill
// each message file on disk has its record in the index as it lies on disk
// (so its flags survive the next load), and no file has two.
TEST(ImapKilledWriters, EveryMessageFileKeepsItsRecordWhenTheServerIsKilled) {
    TempDir dir;
    fs::create_directory(dir.path() / "INBOX");
    writeFile(dir.path() / "host.eml", "From: host@example.org\r\nSubject: h\r\n\r\nhost\r\n");
    std::mt19937 random(2113);
    constexpr int kRounds = 300;
    constexpr int kClients = 6;
    for (int round = 0; round < kRounds; ++round) {
        const int port = freePort();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t server = ::fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            ::close(ready[0]);
            InitImapServer(0, dir.root().c_str());
            if (ImapServerStart("localhost", port) != 1) ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            // The host stores mail and keeps the folder small meanwhile.
            const std::string source = (dir.path() / "host.eml").string();
            for (;;) {
                SaveTempFileToImap("INBOX", source.c_str(), 1, 0, 1, 0, 0, 0);
                pelorin::MailStore store(dir.root());
                store.Load("INBOX");
                while (store.Count() > 40 && store.DeleteMessage(1)) {
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "round " << round;
        ::close(ready[0]);

        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([port, c] {
                LineClient client(port);
                if (client.line() == "<closed>") return;
                client.command("l", "LOGIN u p");
                client.command("s", "SELECT INBOX");
                for (int i = 0;; ++i) {
                    const std::string message = "From: c" + std::to_string(c) +
                                                "@example.org\r\nSubject: " + std::to_string(i) +
                                                "\r\n\r\nbody\r\n";
                    if (appendMessage(client, "a", message)[0] == '<') return;
                    const char* flag = i % 2 ? "+FLAGS.SILENT (\\Answered)" : "-FLAGS (\\Answered)";
                    if (client.command("f", std::string("STORE 1:* ") + flag).back()[0] == '<')
                        return;
                    if (i % 3 == 2) {
                        client.command("d", "STORE 1:3 +FLAGS.SILENT (\\Deleted)");
                        if (client.command("e", "EXPUNGE").back()[0] == '<') return;
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + random() % 60000));
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        for (std::thread& client : clients) client.join();

        const std::map<std::string, int> records = recordsOnDisk(dir.path() / "INBOX" / "mail.vsm");
        for (const std::string& file : messageFilesIn(dir.path() / "INBOX")) {
            const auto found = records.find(file);
            ASSERT_TRUE(found != records.end()) << "round " << round << ": " << file;
            ASSERT_EQ(found->second, 1) << "round " << round << ": " << file;
        }
    }
}
