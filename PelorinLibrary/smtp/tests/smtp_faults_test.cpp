// The mail-sending exports against servers that refuse, drop the connection,
// fall silent or never end a reply: postfix's smtp-sink with fault injection,
// a listener that never answers, and a peer that misbehaves on purpose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/smtp/tcp_connection.h"
#include "PelorinLibrary/smtp/tests/local_servers.h"

using pelorin::TcpConnection;

namespace {

int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Shortens the network time-out for one test and restores it afterwards.
struct ShortTimeout {
    explicit ShortTimeout(std::chrono::milliseconds timeout) { TcpConnection::SetTimeout(timeout); }
    ~ShortTimeout() { TcpConnection::SetTimeout(std::chrono::seconds(60)); }
};

}  // namespace

TEST(SmtpSink, FaultsGiveZeroAndStopTheDialogue) {
    if (access("/usr/sbin/smtp-sink", X_OK) != 0) GTEST_SKIP() << "smtp-sink is not installed";
    ShortTimeout timeout(std::chrono::seconds(2));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int expected;
        bool dataSent;
        bool sessionEnds = true;  // the sink sees the session end while we wait
    };
    const std::vector<Case> cases = {
        {"no fault", {}, 1, true},
        {"550 on RCPT", {"-f", "RCPT", "-B", "550 5.1.1 no such user"}, 0, false},
        {"421 and drop on RCPT", {"-Q", "RCPT"}, 0, false},
        {"drop without reply on MAIL", {"-q", "MAIL"}, 0, false},
        {"drop on connect", {"-q", "CONNECT"}, 0, false, false},
        {"450 on HELO", {"-r", "HELO"}, 0, false},
        {"message refused after the data", {"-f", "."}, 0, true},
        {"no answer to MAIL within the time-out", {"-W", "MAIL:30"}, 0, false, false},
        // The server accepted the mail: what it does with QUIT changes nothing.
        {"drop without reply on QUIT", {"-q", "QUIT"}, 1, true},
        {"421 and drop on QUIT", {"-Q", "QUIT"}, 1, true},
        {"550 on QUIT", {"-f", "QUIT"}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smtp_test::TempDir dir;
        const int port = smtp_test::freePort();
        std::vector<std::string> argv = {"/usr/sbin/smtp-sink", "-v"};
        if (geteuid() == 0) argv.insert(argv.end(), {"-u", "nobody"});
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"127.0.0.1:" + std::to_string(port), "10"});
        smtp_test::ChildProcess sink(argv, dir.path() / "sink.log");
        // Waiting for the port opens (and closes) one session of its own.
        ASSERT_TRUE(sink.waitForPort(port)) << sink.output();

        EXPECT_EQ(
            SendWarnMail("127.0.0.1", port, "a@example.com", "b@example.com", "subject", "body"),
            c.expected);
        // The export closed its connection: the sink sees the second session end.
        for (int i = 0; i < 100 && occurrences(sink.output(), "disconnect") < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sink.stop(true);
        const std::string log = sink.output();
        if (c.sessionEnds) EXPECT_EQ(occurrences(log, "disconnect"), 2) << log;
        EXPECT_EQ(occurrences(log, "smtp-sink: DATA\n") == 1, c.dataSent) << log;
        if (std::string(c.name) == "no fault") EXPECT_EQ(occurrences(log, "smtp-sink: QUIT\n"), 1);
    }
}

TEST(SilentServer, SendingEndsAtTheTimeOut) {
    ShortTimeout timeout(std::chrono::milliseconds(300));
    smtp_test::SilentListener listener;
    EXPECT_EQ(SendWarnMail("127.0.0.1", listener.port(), "a@b", "c@d", "s", "b"), 0);
    EXPECT_EQ(SendHtmlMail("127.0.0.1", listener.port(), "a@b", "c@d", "s", "b"), 0);
    // Connecting alone is what the server test checks.
    EXPECT_EQ(MailServerTest("127.0.0.1", listener.port()), 1);
}

TEST(SilentServer, ConnectingEndsAtTheTimeOut) {
    ShortTimeout timeout(std::chrono::milliseconds(300));
    smtp_test::SilentListener listener(0);
    listener.fillQueue();  // further handshakes are left unanswered
    EXPECT_EQ(MailServerTest("127.0.0.1", listener.port()), 0);
    EXPECT_EQ(SendWarnMail("127.0.0.1", listener.port(), "a@b", "c@d", "s", "b"), 0);
}

namespace {

std::filesystem::path hostilePeerScript() {
    const char* source = std::getenv("PELORIN_SOURCE_DIR");
    if (source && *source)
        return std::filesystem::path(source) / "PelorinLibrary/smtp/tests/hostile_smtp_peer.py";
    return std::filesystem::path(__FILE__).parent_path() / "hostile_smtp_peer.py";
}

}  // namespace

// Replies that never end: endless "250-" lines, a reply dripped a byte at a
// time (each byte well within the time-out of a single read), a line without
// end. Every send gives 0 once the reply's deadline has passed; the bound
// here only keeps a sender that never returns from hanging the test.
TEST(HostileServer, RepliesThatNeverEndGiveZero) {
    ShortTimeout timeout(std::chrono::seconds(2));
    struct Case {
        const char* mode;
        const char* step;
        bool html = false;
    };
    const std::vector<Case> cases = {
        {"continuation", "greeting"}, {"continuation", "HELO"}, {"continuation", "dot", true},
        {"drip", "greeting"},         {"drip", "RCPT", true},   {"drip", "dot"},
        {"endless-line", "greeting"}, {"endless-line", "MAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " at " + c.step);
        smtp_test::TempDir dir;
        smtp_test::ChildProcess peer(
            {"/usr/bin/python3", hostilePeerScript().string(), c.mode, c.step, "--interval", "0.5"},
            dir.path() / "peer.log");
        ASSERT_TRUE(peer.waitForOutput("ready")) << peer.output();
        const int port = std::stoi(peer.output());

        std::promise<int32_t> done;
        std::future<int32_t> result = done.get_future();
        std::thread sender([&] {
            const auto send = c.html ? &SendHtmlMail : &SendWarnMail;
            done.set_value(
                send("127.0.0.1", port, "a@example.com", "b@example.com", "subject", "body"));
        });
        if (result.wait_for(std::chrono::seconds(90)) != std::future_status::ready) {
            ADD_FAILURE() << "the sender is still waiting";
            peer.stop(true);  // its hang-up lets the sender return
        }
        sender.join();
        EXPECT_EQ(result.get(), 0);
        peer.stop(true);
    }
}
