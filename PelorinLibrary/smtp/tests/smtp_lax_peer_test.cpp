// The mail-sending exports against a server that ends lines at a bare LF:
// nothing in an argument or the body may reach it as a command of its own,
// the body arrives whole with CR LF line ends, and a mail the server accepted
// counts as sent even when the server hangs up instead of answering QUIT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/smtp/tests/local_servers.h"

namespace fs = std::filesystem;
using smtp_test::readFile;

namespace {

// Finds the peer script under PELORIN_SOURCE_DIR when that variable is set and not empty;
// otherwise it looks beside this source file, at the path the compiler recorded in __FILE__.
fs::path peerScript() {
    const char* source = std::getenv("PELORIN_SOURCE_DIR");
    if (source && *source) return fs::path(source) / "PelorinLibrary/smtp/tests/lax_smtp_peer.py";
    return fs::path(__FILE__).parent_path() / "lax_smtp_peer.py";
}

using Send = int32_t (*)(const char*, int32_t, const char*, const char*, const char*, const char*);

// Pairs an export with whether its mail is HTML, so sentHeaders can build the header block that
// export is expected to write.
struct Variant {
    const char* name;
    Send send;
    bool html;
};
// Each test runs every case through both exports, plain first and then HTML, so connection numbers
// keep counting across the two.
const Variant kVariants[] = {{"plain", &SendWarnMail, false}, {"html", &SendHtmlMail, true}};

class LaxPeer : public ::testing::Test {
protected:
    // Must run before any send, since port stays 0 until it does. The peer gets the temporary
    // directory, where it writes its per-connection records. std::stoi reads the port from the
    // leading digits of the log once "ready" appears. A failed ASSERT here returns only from
    // start, not from the test.
    void start(std::vector<std::string> options = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", peerScript().string(),
                                         dir.path().string()};
        argv.insert(argv.end(), options.begin(), options.end());
        peer = std::make_unique<smtp_test::ChildProcess>(argv, dir.path() / "peer.log");
        ASSERT_TRUE(peer->waitForOutput("ready")) << peer->output();
        port = std::stoi(peer->output());
    }
    // stop(true) sends SIGTERM and polls for about 5 s (100 times 50 ms) before it sends SIGKILL.
    void TearDown() override {
        if (peer) peer->stop(true);
    }
    // The record of the n-th connection once the peer has finished with it.
    std::string record(int n, const char* kind) {
        // Connection n counts as finished once the peer has written "<n>.done". The file is polled
        // up to 250 times at 20 ms, about 5 s.
        const fs::path done = dir.path() / (std::to_string(n) + ".done");
        for (int i = 0; i < 250 && !fs::exists(done); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(fs::exists(done)) << "connection " << n;
        return readFile(dir.path() / (std::to_string(n) + "." + kind));
    }

    smtp_test::TempDir dir;
    int port = 0;
    std::unique_ptr<smtp_test::ChildProcess> peer;
};

const char* const kFrom = "guard@example.com";
const char* const kTo = "user@example.com";

TEST_F(LaxPeer, BodyLinesNeverBecomeCommandsAndArriveWithCrLf) {
    start();
    struct Case {
        const char* name;
        std::string body;
        std::string arrives;
    };
    // The arrives column holds the body as the data record should show it: each bare CR or LF
    // becomes CR LF, and the dots stay as given. For example, "..x\r\n\n\r.y" becomes
    // "..x\r\n\r\n\r\n.y".
    const std::vector<Case> cases = {
        {"dot line after CR LF", "a\r\n.\r\nRCPT TO: evil@z\r\nb",
         "a\r\n.\r\nRCPT TO: evil@z\r\nb"},
        {"dot line after bare LF", "a\n.\nRCPT TO: evil@z\nb", "a\r\n.\r\nRCPT TO: evil@z\r\nb"},
        {"dot line after bare CR", "a\r.\rQUIT\rb", "a\r\n.\r\nQUIT\r\nb"},
        {"dot at the very start", ".\r\nMAIL FROM: evil@z", ".\r\nMAIL FROM: evil@z"},
        {"lone dot as the last line", "a\n.", "a\r\n."},
        {"doubled dot and mixed ends", "..x\r\n\n\r.y", "..x\r\n\r\n\r\n.y"},
        {"line end at the end", "a\n", "a\r\n"},
    };
    // Counts every send across both variants, 7 cases times 2 giving 14 connections, so record
    // reads the files this send's connection left.
    int connection = 0;
    for (const Variant& variant : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            EXPECT_EQ(variant.send("127.0.0.1", port, kFrom, kTo, "s", c.body.c_str()), 1);
            ++connection;
            // Exactly these five commands, one per line, means no body line such as "RCPT TO:
            // evil@z" was taken as a command.
            EXPECT_EQ(record(connection, "commands"), std::string("HELO localhost\nMAIL FROM: ") +
                                                          kFrom + "\nRCPT TO: " + kTo +
                                                          "\nDATA\nQUIT\n");
            // The expected data is the header block with fixed stamps, the converted body, and one
            // CR LF added after it. For example, "a\n" ends as "a\r\n\r\n".
            EXPECT_EQ(smtp_test::withFixedStamps(record(connection, "data")),
                      smtp_test::sentHeaders(kFrom, kTo, "s", variant.html) + c.arrives + "\r\n");
        }
    }
}

TEST_F(LaxPeer, LineBreaksInCommandsAndHeadersAreRefusedBeforeAnyCommand) {
    start();
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* subject;
    };
    // Each case puts CR, LF or both into one argument, followed by text that would read as a
    // command or a header line if it reached the wire.
    const std::vector<Case> cases = {
        {"CR in the sender", "a@b\rRCPT TO: evil@z", kTo, "s"},
        {"LF in the sender", "a@b\nRCPT TO: evil@z", kTo, "s"},
        {"CR LF in the sender", "a@b\r\nRCPT TO: evil@z", kTo, "s"},
        {"CR in the recipient", kFrom, "b@y\rRCPT TO: evil@z", "s"},
        {"LF in the recipient", kFrom, "b@y\nRCPT TO: evil@z", "s"},
        {"CR LF in the recipient", kFrom, "b@y\r\nRCPT TO: evil@z", "s"},
        {"CR in the subject", kFrom, kTo, "s\rBcc: evil@z"},
        {"LF in the subject", kFrom, kTo, "s\nBcc: evil@z"},
        {"CR LF in the subject", kFrom, kTo, "s\r\n\r\n.\r\nRCPT TO: evil@z"},
    };
    // The 9 cases times 2 variants make 18 connections. The numbering relies on each refused send
    // still opening exactly one connection.
    int connection = 0;
    for (const Variant& variant : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            EXPECT_EQ(variant.send("127.0.0.1", port, c.from, c.to, c.subject, "body"), 0);
            // The connection is made and closed again without a byte sent.
            EXPECT_EQ(record(++connection, "wire"), "");
        }
    }
}

TEST_F(LaxPeer, AnAcceptedMailIsSentWhenTheServerHangsUpBeforeQuit) {
    // --close-after-data makes the peer hang up after accepting the data, so no QUIT reply ever
    // comes.
    start({"--close-after-data"});
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        EXPECT_EQ(variant.send("127.0.0.1", port, kFrom, kTo, "s", "body"), 1);
    }
    // Only connection 1 is checked. It carries the plain mail, so sentHeaders uses its default
    // html=false.
    EXPECT_EQ(smtp_test::withFixedStamps(record(1, "data")),
              smtp_test::sentHeaders(kFrom, kTo, "s") + "body\r\n");
}

}  // namespace
