// APPEND literals that never arrive whole or are too large, and clients
// that stop talking: nothing half is stored, a literal beyond the size limit
// or the free space is refused before it is asked for, no client holds up
// another's APPEND, and a stalled or idle session ends and frees its slot.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <string>
#include <thread>

#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;
using namespace std::chrono_literals;

namespace {

std::string mail(const std::string& subject, std::size_t bodySize) {
    return "From: ann@example.org\r\nSubject: " + subject + "\r\n\r\n" +
           std::string(bodySize, 'b') + "\r\n";
}

std::size_t messageFiles(const fs::path& dir) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        count += entry.path().extension() == ".msg";
    return count;
}

// Shortens the receive time-outs for one test.
struct ShortTimeouts {
    ShortTimeouts(std::chrono::milliseconds idle, std::chrono::milliseconds stall) {
        pelorin::SetImapTimeouts(idle, stall);
    }
    ~ShortTimeouts() { pelorin::SetImapTimeouts(30min, 60s); }
};

LineClient* loggedIn(LineClient& client) {
    client.line();
    client.command("l", "LOGIN u p");
    return &client;
}

// A small tmpfs for a nearly full disk (needs root).
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        if (::geteuid() == 0)
            mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0,
                               (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace

TEST(ImapLiteral, AnAppendCutOffBeforeItsLiteralEndsStoresNothing) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    {
        // Gone in the middle of a 100,000-byte literal.
        LineClient client(server.port());
        loggedIn(client);
        client.send("a APPEND INBOX {100000}\r\n");
        ASSERT_EQ(client.line(), "+ Ready");
        client.send(mail("cut", 1000));
    }
    {
        // Gone before sending any of it.
        LineClient client(server.port());
        loggedIn(client);
        client.send("a APPEND INBOX {50}\r\n");
        ASSERT_EQ(client.line(), "+ Ready");
    }
    std::this_thread::sleep_for(300ms);
    LineClient check(server.port());
    loggedIn(check);
    EXPECT_EQ(check.command("s", "SELECT INBOX")[1], "* 0 EXISTS")
        << "a partial message was stored";
    EXPECT_EQ(messageFiles(server.dir().path() / "INBOX"), 0u);
    EXPECT_TRUE(server.window().received().empty());
    // No receiving file is left in the root either.
    for (const auto& entry : fs::directory_iterator(server.dir().path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST(ImapLiteral, ALiteralBeyondTheSizeLimitIsRefusedBeforeItIsAskedFor) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const std::vector<std::string> before = entriesBelow(server.dir().path());
    LineClient client(server.port());
    loggedIn(client);
    for (const std::string size :
         {"99999999999", "67108865", "9999999999999999999999999", "1099511627776"}) {
        // The answer comes at once, instead of the continuation.
        const std::vector<std::string> answer =
            client.command("a", "APPEND INBOX (\\Seen) {" + size + "}");
        ASSERT_EQ(answer.size(), 1u) << size << ": " << answer.front();
        EXPECT_EQ(answer.front().rfind("a NO [TOOBIG] ", 0), 0u) << size << ": " << answer.front();
        EXPECT_EQ(client.command("n", "NOOP").back(), "n OK NOOP completed") << size;
    }
    // No other command reads a literal: a size in its line is a word.
    EXPECT_EQ(client.command("s", "STATUS {99999999999} (MESSAGES)").front().rfind("s NO ", 0), 0u);
    EXPECT_EQ(entriesBelow(server.dir().path()), before);
    EXPECT_TRUE(server.window().received().empty());
    // A message of ordinary size is still taken.
    EXPECT_EQ(appendMessage(client, "b", mail("fine", 5000)), "b OK APPEND completed.");
    EXPECT_EQ(messageFiles(server.dir().path() / "INBOX"), 1u);
}

TEST(ImapLiteral, ALiteralLargerThanTheFreeSpaceIsRefusedBeforeItIsAskedFor) {
    SmallDisk disk("2m");
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs for the full disk";
    fs::create_directory(disk.path() / "INBOX");
    RecordingWindow window;
    const int port = freePort();
    InitImapServer(window.handle(), (disk.path().string() + "/").c_str());
    ASSERT_EQ(ImapServerStart("localhost", port), 1);
    {
        LineClient client(port);
        loggedIn(client);
        const std::vector<std::string> answer =
            client.command("a", "APPEND INBOX (\\Seen) {3000000}");
        ASSERT_EQ(answer.size(), 1u) << answer.front();
        EXPECT_EQ(answer.front().rfind("a NO [OVERQUOTA] ", 0), 0u) << answer.front();
        EXPECT_EQ(entriesBelow(disk.path()), std::vector<std::string>{"INBOX"});
        // What fits is still taken.
        EXPECT_EQ(appendMessage(client, "b", mail("fits", 500'000)), "b OK APPEND completed.");
        EXPECT_EQ(messageFiles(disk.path() / "INBOX"), 1u);
    }
    UnInitImapServer();
}

TEST(ImapLiteral, AClientThatNeverSendsItsLiteralHoldsUpNoOtherAppend) {
    ShortTimeouts timeouts(10s, 1500ms);
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    LineClient stalled(server.port());
    loggedIn(stalled);
    stalled.send("s APPEND INBOX {1000}\r\n");
    ASSERT_EQ(stalled.line(), "+ Ready");

    LineClient other(server.port());
    loggedIn(other);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(appendMessage(other, "o", mail("other", 100)), "o OK APPEND completed.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);

    // The stalled session ends after the stall time-out, storing nothing.
    EXPECT_EQ(stalled.line(4000), "* BYE Autologout; idle for too long");
    EXPECT_EQ(stalled.line(1000), "<closed>");
    EXPECT_EQ(messageFiles(server.dir().path() / "INBOX"), 1u);
}

TEST(ImapLiteral, StalledAndIdleSessionsEndAndFreeTheirSlots) {
    ShortTimeouts timeouts(2500ms, 800ms);
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    // Twenty clients take every slot: half stop in the middle of a command
    // line, half say nothing after logging in.
    std::vector<std::unique_ptr<LineClient>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<LineClient>(server.port()));
        loggedIn(*clients.back());
        if (i % 2 == 0) clients.back()->send("h1 SEL");
    }
    for (int i = 0; i < 20; i += 2) {
        EXPECT_EQ(clients[i]->line(2000), "* BYE Autologout; idle for too long") << i;
        EXPECT_EQ(clients[i]->line(1000), "<closed>") << i;
    }
    for (int i = 1; i < 20; i += 2) {
        EXPECT_EQ(clients[i]->line(4000), "* BYE Autologout; idle for too long") << i;
        EXPECT_EQ(clients[i]->line(1000), "<closed>") << i;
    }
    // Every slot is free again.
    LineClient late(server.port());
    EXPECT_EQ(late.line(), "* OK localhost IMAP4rev1 v1.0 server ready");
    EXPECT_EQ(late.command("n", "NOOP").back(), "n OK NOOP completed");
}

TEST(ImapLiteral, AClientThatStopsReadingIsEndedInsteadOfSentHalfAnAnswer) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    {
        LineClient filler(server.port());
        loggedIn(filler);
        for (int n = 0; n < 12; ++n)
            ASSERT_EQ(appendMessage(filler, "a", mail("big", 2'000'000)), "a OK APPEND completed.");
    }
    // An answer of 24 MB to a client that reads none of it for longer than
    // the stall time-out: the part that could not be sent is not skipped,
    // which would leave the client reading the rest out of step for good.
    ShortTimeouts timeouts(10s, 300ms);
    LineClient reader(server.port());
    loggedIn(reader);
    reader.command("s", "SELECT INBOX");
    reader.send("f FETCH 1:* BODY[]\r\n");
    std::this_thread::sleep_for(1500ms);
    std::string last;
    do {
        last = reader.line(3000);
    } while (last != "<closed>" && last != "<timeout>" && last.rfind("f ", 0) != 0);
    EXPECT_EQ(last, "<closed>") << "the session went on after part of its answer was lost";

    // The server itself goes on.
    LineClient next(server.port());
    loggedIn(next);
    EXPECT_EQ(next.command("n", "NOOP").back().rfind("n OK", 0), 0u);
}
