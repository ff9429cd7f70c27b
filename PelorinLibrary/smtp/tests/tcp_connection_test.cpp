/*
 * Tests TcpConnection's line reading, sending, connecting and timeouts. For most receive and send
 * tests, PairedConnection wraps one end of a Unix socket pair in a TcpConnection, and the test
 * works the other end itself. A second thread often does that work so that the connection's
 * blocking calls have a live peer. Table cases set the capacity passed to the constructor, the
 * bytes sent before the peer stops writing, and the destination size, then list every ReceiveLine
 * result in order. Connect and timeout tests use the local listeners from local_servers.h.
 */
#include "PelorinLibrary/smtp/tcp_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/smtp/tests/local_servers.h"

using pelorin::TcpConnection;

namespace {

// A connection over one end of a socket pair; the test plays the peer.
struct PairedConnection {
    // ends[0] becomes the connection, with a zeroed address and the given capacity; ends[1] stays
    // with the test as the peer.
    explicit PairedConnection(int capacity) {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        peer = ends[1];
        connection = std::make_unique<TcpConnection>(ends[0], sockaddr_in{}, capacity);
    }
    // The peer check is needed because closePeer may already have closed it and set -1.
    ~PairedConnection() {
        connection->Close();
        if (peer >= 0) ::close(peer);
    }
    void send(const std::string& bytes) const {
        // A short write fails the test; the ASSERT returns only from this helper.
        ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closePeer() {
        ::close(peer);
        // Marking the peer closed keeps the destructor from closing the descriptor a second time.
        peer = -1;
    }
    std::optional<std::string> receive(int size) const {
        // One byte beyond size, prefilled with '#', so the check below shows whether ReceiveLine
        // placed the terminator right after the returned length.
        std::vector<char> destination(static_cast<size_t>(size) + 1, '#');
        const int length = connection->ReceiveLine(destination.data(), size);
        // A negative result becomes nullopt, matching the nullopt entries in LineCase::lines.
        if (length < 0) return std::nullopt;
        EXPECT_EQ(destination[static_cast<size_t>(length)], '\0');
        return std::string(destination.data(), static_cast<size_t>(length));
    }

    std::unique_ptr<TcpConnection> connection;
    int peer = -1;
};

struct LineCase {
    const char* name;
    // Passed to the TcpConnection constructor; the small values drive the window-edge cases.
    int capacity;
    std::string received;                           // everything the peer sends before it closes
    int size;                                       // destination size of every read
    std::vector<std::optional<std::string>> lines;  // nullopt: -1
};

// Builds count copies of c, for the long-line cases.
std::string repeated(char c, int count) {
    return std::string(static_cast<size_t>(count), c);
}

}  // namespace

TEST(TcpConnectionReceiveLine, DeliversLinesAsTheyWereSent) {
    // Worked examples: a 1500-byte line read with size 1000 comes back as 999 bytes (size minus
    // the terminator) and then the remaining 501. A destination of size 3 splits "abcde" into
    // "ab", "cd", "e". Every list ends with nullopt, because after the peer shuts down writing,
    // ReceiveLine gives -1.
    const std::vector<LineCase> cases = {
        {"two CRLF lines", 1000, "220 ready\r\n250 ok\r\n", 1000, {"220 ready", "250 ok", {}}},
        {"empty line first consumes two bytes", 1000, "\r\nx\r\n", 1000, {"", "x", {}}},
        {"bare LF and several CRs", 1000, "a\nb\r\r\nc\rd\n", 1000, {"a", "b", "c\rd", {}}},
        {"1500-byte line, size 1000",
         1000,
         repeated('a', 1500) + "\r\n",
         1000,
         {repeated('a', 999), repeated('a', 501), {}}},
        {"full window without LF", 1000, repeated('b', 1000), 1000, {repeated('b', 999), {}}},
        {"full window fits the destination",
         10,
         repeated('c', 10) + "de\r\n",
         100,
         {repeated('c', 10), "de", {}}},
        {"lines across a small window",
         8,
         "abcdef\r\nghij\r\nklmnop\r\nq\n",
         100,
         {"abcdef", "ghij", "klmnop", "q", {}}},
        // A CR that fills the window is part of the unfinished line handed
        // out; its LF then ends an empty line.
        {"line end split at the window edge",
         8,
         "abcdefg\r\nh\r\n",
         100,
         {"abcdefg\r", "", "h", {}}},
        {"small destination splits every line",
         1000,
         "abcde\r\nfg\r\n",
         3,
         {"ab", "cd", "e", "fg", {}}},
        {"unfinished last line is lost at close", 1000, "one\r\ntwo", 1000, {"one", {}}},
        {"CP949 bytes pass unchanged",
         1000,
         "\xb0\xa1\xb3\xaa\r\n",
         1000,
         {"\xb0\xa1\xb3\xaa", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair for each case, so no buffered bytes carry over between cases.
        PairedConnection pair(c.capacity);
        // shutdown(SHUT_WR) gives the connection end of stream after the last byte while leaving
        // the peer descriptor open for the destructor.
        std::thread writer([&] {
            pair.send(c.received);
            ::shutdown(pair.peer, SHUT_WR);
        });
        std::vector<std::optional<std::string>> got;
        // Reads exactly as many times as lines are expected; the final expected entry is the -1 at
        // end of stream.
        for (size_t i = 0; i < c.lines.size(); ++i) got.push_back(pair.receive(c.size));
        // Joined before comparing so that the writer is finished with the pair before it is
        // destroyed.
        writer.join();
        EXPECT_EQ(got, c.lines);
    }
}

TEST(TcpConnectionReceiveLine, LinesArrivingInPiecesAreJoined) {
    PairedConnection pair(1000);
    std::thread writer([&] {
        // The 20 ms pauses split the first line across several arrivals, with CR and LF in
        // different pieces. The last piece holds both the end of the first line and the whole
        // second line.
        for (const char* piece : {"25", "0 fir", "st\r", "\n250 second\r\n"}) {
            pair.send(piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_EQ(pair.receive(1000), "250 first");
    EXPECT_EQ(pair.receive(1000), "250 second");
    writer.join();
}

// "partial" has no line end. After the peer closes, the first receive gives -1 and the unfinished
// bytes are dropped, so the second receive also gives -1 instead of returning them.
TEST(TcpConnectionReceiveLine, ClosedPeerGivesMinusOneAndEmptiesTheBuffer) {
    PairedConnection pair(1000);
    pair.send("partial");
    pair.closePeer();
    EXPECT_EQ(pair.receive(1000), std::nullopt);
    EXPECT_EQ(pair.receive(1000), std::nullopt);
}

TEST(TcpConnectionSend, LargeSendsArriveWhole) {
    // Far more than a socket buffer takes at once: the sender must keep
    // going while the peer reads slowly.
    PairedConnection pair(1000);
    // Decimal counters separated by commas, appended until the payload reaches 3,000,000 bytes.
    std::string payload;
    for (int i = 0; payload.size() < 3'000'000; ++i) payload += std::to_string(i) + ",";
    std::string received;
    // Drains the peer in 4096-byte chunks and pauses 50 µs whenever the running total is a
    // multiple of 7, so the sender keeps meeting a full socket buffer. The loop ends when read
    // returns 0 after Close.
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(pair.peer, chunk, sizeof chunk)) > 0) {
            received.append(chunk, static_cast<size_t>(n));
            if (received.size() % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    EXPECT_EQ(pair.connection->SendRaw(payload.data(), static_cast<int>(payload.size())),
              static_cast<int>(payload.size()));
    // SendLine returns 1 and appends CRLF; the payload holds no NUL, so c_str() carries all of it.
    EXPECT_EQ(pair.connection->SendLine(payload.c_str()), 1);
    // An empty line still sends CRLF, which gives the trailing "\r\n\r\n" expected below.
    EXPECT_EQ(pair.connection->SendLine(""), 1);
    // Close makes the reader's read return 0, which lets the thread end.
    pair.connection->Close();
    reader.join();
    // Compared with == so that a failure prints only the size, not megabytes of text.
    EXPECT_TRUE(received == payload + payload + "\r\n\r\n") << "received " << received.size();
}

// Writing to a closed socket raises SIGPIPE by default; this test finishes only if the connection
// turns that into a return value: -1 for SendRaw, 0 for SendLine, and 0 for a zero-length SendRaw.
TEST(TcpConnectionSend, SendAfterPeerClosedFailsWithoutKillingTheProcess) {
    PairedConnection pair(1000);
    pair.closePeer();
    EXPECT_EQ(pair.connection->SendRaw("x", 1), -1);
    EXPECT_EQ(pair.connection->SendLine("HELO localhost"), 0);
    EXPECT_EQ(pair.connection->SendRaw("x", 0), 0);
}

TEST(TcpConnectionConnect, ResultsAndState) {
    smtp_test::SilentListener listener;
    TcpConnection connection(1000);
    EXPECT_EQ(connection.Connect("127.0.0.1", listener.port()), 1);
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.Host(), "127.0.0.1");
    EXPECT_EQ(connection.Port(), listener.port());
    connection.Close();
    EXPECT_FALSE(connection.IsConnected());
    connection.Close();  // a second Close does nothing

    // A connection that nobody accepts, and an empty host, both give -20 and leave the connection
    // disconnected.
    EXPECT_EQ(connection.Connect("127.0.0.1", smtp_test::freePort()), -20);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.Connect("", listener.port()), -20);
    EXPECT_EQ(connection.Connect("localhost", listener.port()), 1);
    connection.Close();
}

// The host has 200 spaces after the address. Only the stored Host() is checked, so the Connect
// result is ignored.
TEST(TcpConnectionConnect, KeepsTheFirstHundredBytesOfTheHost) {
    TcpConnection connection(1000);
    const std::string host = "127.0.0.1" + std::string(200, ' ');
    connection.Connect(host.c_str(), smtp_test::freePort());
    EXPECT_EQ(connection.Host(), host.substr(0, 100));
}

TEST(TcpConnectionTimeout, ConnectAndReceiveGiveUp) {
    // SetTimeout is static and so affects every connection; the last line puts it back to 60
    // seconds for later tests.
    TcpConnection::SetTimeout(std::chrono::milliseconds(300));
    {
        // Connected, but the peer never says anything.
        smtp_test::SilentListener listener;
        TcpConnection connection(1000);
        ASSERT_EQ(connection.Connect("127.0.0.1", listener.port()), 1);
        char line[100];
        // With no data, ReceiveLine gives up after the 300 ms timeout and returns -1.
        EXPECT_EQ(connection.ReceiveLine(line, sizeof line), -1);
        connection.Close();
    }
    {
        // The listener's queue is full: the handshake is never completed.
        smtp_test::SilentListener listener(0);
        listener.fillQueue();
        TcpConnection connection(1000);
        // A connect that times out gives the same -20 as a refused one.
        EXPECT_EQ(connection.Connect("127.0.0.1", listener.port()), -20);
        EXPECT_FALSE(connection.IsConnected());
    }
    TcpConnection::SetTimeout(std::chrono::seconds(60));
}
