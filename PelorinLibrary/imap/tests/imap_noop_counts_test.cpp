// What NOOP reports of the selected folder follows every change made to it
// between two NOOPs: by the session's own commands and beside it by the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

// Only the subject varies between messages; every check below counts messages and flags, so the
// content itself never matters.
std::string mail(const std::string& subject) {
    return "From: ann@example.org\r\nSubject: " + subject + "\r\n\r\nbody\r\n";
}

// Appends a message with \Recent through a synchronising literal.
std::string appendRecent(LineClient& client, const std::string& tag, const std::string& message) {
    // The number in braces is the byte count of the message alone. The CRLF sent after the literal
    // ends the command line and is not part of it.
    client.send(tag + " APPEND INBOX (\\Recent) {" + std::to_string(message.size()) + "}\r\n");
    // A refused APPEND gets no continuation, so the literal is never sent. The returned text then
    // fails the caller's EXPECT_EQ instead of waiting for a tagged line.
    if (client.line() != "+ Ready") return "no continuation";
    client.send(message + "\r\n");
    for (;;) {
        std::string line = client.line();
        // Untagged lines such as EXISTS are passed over. The wait ends at the tagged answer, or at
        // a line starting with '<' such as "<closed>", so a dropped connection ends it too.
        if (line.rfind(tag + " ", 0) == 0 || line[0] == '<') return line;
    }
}

}  // namespace

TEST(ImapNoopCounts, RecentAndExistsFollowEachChangeOfTheSelectedFolder) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const fs::path source = server.dir().path() / "source";
    writeFile(source, mail("host"));
    // Three host copies go in with the last argument set, as in the later step that expects RECENT
    // to grow. So the first NOOP reports all three as recent.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1), 1);

    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    // The selection made here is the view whose changes every NOOP below reports.
    client.command("s", "SELECT INBOX");

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> noop;  // the NOOP's answer after the change
    };
    // The steps run in order on one session and each expectation builds on the counts left by the
    // previous step. Reordering or removing a step changes every later answer.
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, {"* 3 RECENT", "* 3 EXISTS"}},
        {"nothing changed again", [] {}, {"* 3 RECENT", "* 3 EXISTS"}},
        {"a FETCH takes \\Recent off its message",
         [&] { client.command("f", "FETCH 1 (FLAGS)"); },
         {"* 2 RECENT", "* 3 EXISTS"}},
        {"a FETCH of a message without it",
         [&] { client.command("f", "FETCH 1 (UID)"); },
         {"* 2 RECENT", "* 3 EXISTS"}},
        {"STORE takes it off another",
         [&] { client.command("t", "STORE 2 -FLAGS (\\Recent)"); },
         {"* 1 RECENT", "* 3 EXISTS"}},
        {"STORE puts it back",
         [&] { client.command("t", "STORE 1:2 +FLAGS.SILENT (\\Recent)"); },
         {"* 3 RECENT", "* 3 EXISTS"}},
        {"the host stores a new message beside the session",
         [&] { SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1); },
         {"* 4 RECENT", "* 4 EXISTS"}},
        {"the session appends one into its own folder",
         [&] { EXPECT_EQ(appendRecent(client, "a", mail("appended")), "a OK APPEND completed."); },
         {"* 5 RECENT", "* 5 EXISTS"}},
        {"EXPUNGE removes two of them",
         [&] {
             // Messages 2 and 3 are both recent at this point: the earlier STORE put \Recent back
             // on 1:2, and the two newer messages came in with it. Expunging them takes EXISTS and
             // RECENT from 5 down to 3.
             client.command("d", "STORE 2:3 +FLAGS.SILENT (\\Deleted)");
             client.command("x", "EXPUNGE");
         },
         {"* 3 RECENT", "* 3 EXISTS"}},
        {"the host stores one without \\Recent",
         [&] { SaveTempFileToImap("INBOX", source.c_str(), 1, 0, 0, 0, 0, 0); },
         {"* 3 RECENT", "* 4 EXISTS"}},
    };
    for (const Step& step : steps) {
        step.change();
        // Each step lists only the untagged lines; the tagged answer, which has no trailing period
        // here, is added once.
        std::vector<std::string> expected = step.noop;
        expected.push_back("n OK NOOP completed");
        // The step's description goes into the failure message, so a mismatch names the change
        // that caused it.
        EXPECT_EQ(client.command("n", "NOOP"), expected) << step.what;
    }
}
