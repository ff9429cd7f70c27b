// The server's life: starting and stopping, the 20 session slots, the
// loopback-only listener, several clients on one folder, and what the host
// window hears.
#include <gtest/gtest.h>
#include <ifaddrs.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

// Every admitted session reads exactly this line first. A client turned away reads "<closed>"
// instead, which is how the tests tell the two apart.
const char kGreeting[] = "* OK localhost IMAP4rev1 v1.0 server ready";

}  // namespace

TEST(ImapServer, StartStopAndStartErrors) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    // A second start while one server runs is refused with -100, and the running server keeps
    // serving, as the greeting read next shows.
    EXPECT_EQ(ImapServerStart("localhost", freePort()), -100);
    LineClient first(server.port());
    EXPECT_EQ(first.line(), kGreeting);
    // Stopping closes the open session. A second stop still returns 1, and afterwards the port
    // takes no connections.
    EXPECT_EQ(ImapServerStop(), 1);
    EXPECT_EQ(first.line(), "<closed>");
    EXPECT_EQ(ImapServerStop(), 1);
    EXPECT_FALSE(LineClient(server.port()).connected());

    // A port with a live listener gives -30; the server stays stopped.
    const int taken = freePort();
    // This socket binds and listens on the loopback address of the chosen port, so the port is
    // busy when the server tries it.
    int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(taken));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    EXPECT_EQ(ImapServerStart("localhost", taken), -30);
    ::close(other);

    // Start and stop again on the same port, with a client each time.
    for (int cycle = 0; cycle < 5; ++cycle) {
        // The name given here differs from "localhost", yet start succeeds and the greeting is
        // unchanged. Reusing the same port right after each stop shows the previous listener was
        // released.
        ASSERT_EQ(ImapServerStart("anything", server.port()), 1) << cycle;
        LineClient client(server.port());
        EXPECT_EQ(client.line(), kGreeting);
        EXPECT_EQ(client.command("c1", "LOGIN a b").back(), "c1 OK LOGIN completed");
        EXPECT_EQ(ImapServerStop(), 1);
        EXPECT_EQ(client.line(), "<closed>");
    }
}

TEST(ImapServer, ListensOnLoopbackOnly) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    std::string outside;
    for (ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
        const auto* ip = reinterpret_cast<sockaddr_in*>(item->ifa_addr);
        // The top byte of a host-order address is 127 across the whole loopback network, so those
        // addresses are skipped and the first address of another interface is kept.
        if ((ntohl(ip->sin_addr.s_addr) >> 24) == 127) continue;
        outside = ::inet_ntoa(ip->sin_addr);
        break;
    }
    ::freeifaddrs(list);
    if (outside.empty()) GTEST_SKIP() << "no address outside the loopback network";
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    ::inet_aton(outside.c_str(), &address.sin_addr);
    // The server's port is open on loopback, so a refused connect through another local address
    // shows the listener is not bound to every address.
    EXPECT_NE(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << outside;
    ::close(s);
}

TEST(ImapServer, TwentySlotsThenAReapedOne) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    std::vector<std::unique_ptr<LineClient>> clients;
    // Reading each greeting before the next connect confirms the slots are filled one by one, all
    // twenty admitted.
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<LineClient>(server.port()));
        ASSERT_EQ(clients.back()->line(), kGreeting) << i;
    }
    // The twenty-first client is closed without a greeting.
    LineClient refused(server.port());
    EXPECT_EQ(refused.line(), "<closed>");

    // After client 7 logs out, its session is reaped and its slot is freed, so the next client is
    // admitted while the other nineteen stay connected.
    auto goodbye = clients[7]->command("q1", "LOGOUT");
    EXPECT_EQ(goodbye, (std::vector<std::string>{"* BYE IMAP4rev1 Server logging out",
                                                 "q1 OK LOGOUT completed"}));
    EXPECT_EQ(clients[7]->line(), "<closed>");
    LineClient admitted(server.port());
    EXPECT_EQ(admitted.line(), kGreeting);
    EXPECT_EQ(admitted.command("n1", "NOOP").back(), "n1 OK NOOP completed");

    // Stopping with 20 clients connected closes every one of them.
    EXPECT_EQ(ImapServerStop(), 1);
    // Client 7 is skipped; its connection was already closed and read.
    for (int i = 0; i < 20; ++i)
        if (i != 7) EXPECT_EQ(clients[i]->line(), "<closed>") << i;
    EXPECT_EQ(admitted.line(), "<closed>");
}

TEST(ImapServer, SessionLinesWithoutReplyAndLongTokens) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    LineClient client(server.port());
    ASSERT_EQ(client.line(), kGreeting);
    // The empty line and "lonely" get no reply at all. So the first line read is the answer to the
    // 1500-character line.
    client.send("\r\nlonely\r\n" + std::string(1500, 'x') + "\r\n");
    EXPECT_EQ(client.line(), "* BAD Command line too long");
    // A tag longer than its field is cut to 299 characters.
    const std::string tag(400, 't');
    client.send(tag + " NOOP\r\n");
    EXPECT_EQ(client.line(), tag.substr(0, 299) + " OK NOOP completed");
    EXPECT_EQ(client.command("a1", "login me pw").back(), "a1 OK LOGIN completed");
    // A mailbox name longer than its field selects the cut name.
    EXPECT_EQ(client.command("a2", "SELECT " + std::string(500, 'm')).back(),
              "a2 OK [READ-WRITE] SELECT completed.");
}

// Folder names are paths under the mailbox root; a ".." level must not
// reach a directory beside it.
TEST(ImapServer, FolderNamesStayInsideTheRoot) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    TempDir outside;
    fs::create_directory(outside.path() / "victim");
    writeFile(outside.path() / "victim" / "keep.txt", "kept");
    // This names the outside directory one ".." level up. The closing quote is left off so that
    // escape and the CREATE name can each add a further level before closing it.
    const std::string beside = "\"../" + outside.path().filename().string();
    const std::string escape = beside + "/victim\"";

    LineClient client(server.port());
    ASSERT_EQ(client.line(), kGreeting);
    client.command("a1", "LOGIN me pw");
    // DELETE, RENAME and CREATE are each refused as BAD. The file checks at the end confirm that
    // nothing outside the root was changed.
    EXPECT_EQ(client.command("a2", "DELETE " + escape).back(), "a2 BAD DELETE Pasing Parameter");
    EXPECT_EQ(client.command("a3", "RENAME " + escape + " stolen").back(),
              "a3 BAD RENAME Pasing Parameter");
    EXPECT_EQ(client.command("a4", "CREATE " + beside + "/made\"").back(),
              "a4 BAD CREATE Pasing Parameter");
    // SELECT is refused with NO rather than BAD.
    EXPECT_EQ(client.command("a5", "SELECT " + escape).back(), "a5 NO SELECT parsing error");
    EXPECT_EQ(readFile(outside.path() / "victim" / "keep.txt"), "kept");
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    // SELECT must not have left a mail.vsm file in the outside directory either.
    EXPECT_FALSE(fs::exists(outside.path() / "victim" / "mail.vsm"));
}

TEST(ImapServer, ClientsAppendingAtOnceLoseNothing) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    // Eight clients append six messages each at the same time, 48 in all. Bodies of 3000 + 500c
    // bytes give each client a different literal length.
    constexpr int kClients = 8;
    constexpr int kEach = 6;
    std::vector<std::thread> threads;
    std::vector<int> accepted(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            LineClient client(server.port());
            client.line();
            client.command("l", "LOGIN u p");
            for (int i = 0; i < kEach; ++i) {
                const std::string message = "From: c" + std::to_string(c) +
                                            "@example.org\r\nSubject: " + std::to_string(i) +
                                            "\r\n\r\n" + std::string(3000 + 500 * c, 'b') + "\r\n";
                // appendMessage returns the tagged answer; only an exact OK for that tag counts as
                // accepted.
                if (appendMessage(client, "t" + std::to_string(i), message) ==
                    "t" + std::to_string(i) + " OK APPEND completed.")
                    ++accepted[c];
            }
            client.command("o", "LOGOUT");
        });
    }
    for (auto& t : threads) t.join();
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(accepted[c], kEach) << c;

    // A fresh store read from disk must hold 48 entries with 48 distinct UIDs; two appends given
    // the same UID would shrink the set.
    pelorin::MailStore store(server.dir().root());
    store.Load("INBOX");
    ASSERT_EQ(store.Count(), kClients * kEach);
    std::set<int> uids;
    for (int n = 1; n <= store.Count(); ++n) {
        uids.insert(store.EntryAt(n)->uid);
        EXPECT_TRUE(store.EntryAt(n)->flags.seen);
    }
    EXPECT_EQ(uids.size(), static_cast<std::size_t>(kClients * kEach));
    // Each append is told to the host once, giving 48 notices.
    EXPECT_EQ(server.window().received().size(), static_cast<std::size_t>(kClients * kEach));
}

TEST(ImapServer, FlagChangesOfSeveralClientsAreAllKept) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    constexpr int kClients = 5;
    const fs::path source = server.dir().path() / "source";
    writeFile(source, "From: Dee <dee@example.org>\r\nSubject: s\r\n\r\nbody\r\n");
    // The ten host copies are saved with the fifth argument set. Odd messages later read as
    // \Answered \Flagged after only \Answered is added, so each copy starts with \Flagged.
    for (int i = 0; i < 2 * kClients; ++i)
        SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 1, 0, 0, 0);

    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            LineClient client(server.port());
            client.line();
            client.command("l", "LOGIN u p");
            client.command("s", "SELECT INBOX");
            // Client c works on messages 2c+1 and 2c+2, so no two clients touch the same message:
            // c=0 takes 1 and 2, c=4 takes 9 and 10.
            const std::string a = std::to_string(2 * c + 1), b = std::to_string(2 * c + 2);
            client.command("f1", "STORE " + a + " +FLAGS.SILENT (\\Answered)");
            // Clearing \Flagged by replacing the flags tells the host too.
            client.command("f2", "STORE " + b + " FLAGS (\\Seen)");
            client.command("o", "LOGOUT");
        });
    }
    for (auto& t : threads) t.join();

    pelorin::MailStore store(server.dir().root());
    store.Load("INBOX");
    ASSERT_EQ(store.Count(), 2 * kClients);
    // Each step checks one pair: the odd message after its flag was added, the even one after its
    // flags were replaced.
    for (int n = 1; n <= store.Count(); n += 2) {
        EXPECT_EQ(store.EntryAt(n)->flags.ToByte(), 0x18) << n;      // \Answered \Flagged
        EXPECT_EQ(store.EntryAt(n + 1)->flags.ToByte(), 0x20) << n;  // \Seen
    }
    const auto received = server.window().received();
    // Five notices means only the FLAGS replacements reach the host, one per client. The silent
    // \Answered additions send nothing.
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kClients));
    std::set<std::string> files;
    // Fields 0 and 1 are fixed words, field 2 is the message file, and field 3 is the address from
    // the From header.
    for (const auto& n : received) {
        EXPECT_EQ(n[0], "SPAM");
        EXPECT_EQ(n[1], "PASS");
        EXPECT_EQ(n[3], "dee@example.org");
        files.insert(n[2]);
    }
    // The file names are "mesg" plus the message number zero-padded to eight digits: the even
    // messages 2 to 10 whose flags were replaced.
    EXPECT_EQ(files,
              (std::set<std::string>{"mesg00000002.msg", "mesg00000004.msg", "mesg00000006.msg",
                                     "mesg00000008.msg", "mesg00000010.msg"}));
}
