// The mail-sending exports against a real SMTP server (aiosmtpd) that records
// every byte the client sends.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/smtp/tests/iconv_reader.h"
#include "PelorinLibrary/smtp/tests/local_servers.h"

namespace fs = std::filesystem;
using smtp_test::readFile;
using smtp_test::sentHeaders;
using smtp_test::withFixedStamps;

namespace {

// Resolves the script the same way as the other tests. Its directory is also where read_mail.py is
// looked up further down.
fs::path recorderScript() {
    const char* source = std::getenv("PELORIN_SOURCE_DIR");
    if (source && *source) return fs::path(source) / "PelorinLibrary/smtp/tests/smtp_recorder.py";
    return fs::path(__FILE__).parent_path() / "smtp_recorder.py";
}

class Recorder : public ::testing::Test {
protected:
    // Picks a free port, then passes the recorder that port and the paths of the wire file (the
    // bytes the client sent) and the content file (the message the server kept). It waits until
    // "ready" appears in the server log.
    void start(std::vector<std::string> options = {}) {
        port = smtp_test::freePort();
        std::vector<std::string> argv = {
            "/usr/bin/python3", recorderScript().string(), "--port",    std::to_string(port),
            "--wire",           wirePath().string(),       "--content", contentPath().string()};
        argv.insert(argv.end(), options.begin(), options.end());
        server = std::make_unique<smtp_test::ChildProcess>(argv, dir.path() / "server.log");
        ASSERT_TRUE(server->waitForOutput("ready")) << server->output();
    }
    void TearDown() override {
        // stop(false) only closes standard input, which ends the recorder; SIGKILL follows only
        // after about 5 s.
        if (server) server->stop(false);
    }
    fs::path wirePath() const { return dir.path() / "wire"; }
    fs::path contentPath() const { return dir.path() / "content"; }
    // Both readers reread their file at every call, so they show whatever the server has written
    // by then.
    std::string wire() const { return readFile(wirePath()); }
    std::string content() const { return readFile(contentPath()); }

    smtp_test::TempDir dir;
    int port = 0;
    std::unique_ptr<smtp_test::ChildProcess> server;
};

const char* const kFrom = "guard@example.com";
const char* const kTo = "user@example.com";
// "스팸 경고" and "스팸으로 분류된 메일입니다." in CP949.
const std::string kSubject = "\xbd\xba\xc6\xd4 \xb0\xe6\xb0\xed";
// The subject as one encoded word.
const std::string kEncodedSubject = "=?EUC-KR?B?vbrG1CCw5rDt?=";
// Ends with CR LF. The client still adds one more line end after it.
const std::string kBody =
    "\xbd\xba\xc6\xd4\xc0\xb8\xb7\xce \xba\xd0\xb7\xf9\xb5\xc8 \xb8\xde\xc0\xcf\xc0\xd4\xb4\xcf"
    "\xb4\xd9.\r\nSecond line\r\n";

}  // namespace

TEST_F(Recorder, WarnMailGoesOutExactlyAsPlainText) {
    start();
    ASSERT_EQ(SendWarnMail("127.0.0.1", port, kFrom, kTo, kSubject.c_str(), kBody.c_str()), 1);
    // The message is the header block, the body and the client's added CR LF. The content file
    // must hold the same text, without the ".\r\n" that ends the data.
    const std::string message = sentHeaders(kFrom, kTo, kEncodedSubject) + kBody + "\r\n";
    EXPECT_EQ(withFixedStamps(wire()), std::string("HELO localhost\r\n") + "MAIL FROM: " + kFrom +
                                           "\r\n" + "RCPT TO: " + kTo + "\r\n" + "DATA\r\n" +
                                           message + ".\r\n" + "QUIT\r\n");
    EXPECT_EQ(withFixedStamps(content()), message);
}

TEST_F(Recorder, HtmlMailCarriesItsContentType) {
    start();
    const std::string body = "<html><body><b>\xb0\xe6\xb0\xed</b></body></html>";
    // Here the host is given by name, while the other sends use the dotted address.
    ASSERT_EQ(SendHtmlMail("localhost", port, kFrom, kTo, kSubject.c_str(), body.c_str()), 1);
    // html=true puts Content-Type right after To in the expected header block.
    const std::string message = sentHeaders(kFrom, kTo, kEncodedSubject, true) + body + "\r\n";
    EXPECT_EQ(withFixedStamps(wire()), std::string("HELO localhost\r\nMAIL FROM: ") + kFrom +
                                           "\r\nRCPT TO: " + kTo + "\r\nDATA\r\n" + message +
                                           ".\r\nQUIT\r\n");
    EXPECT_EQ(withFixedStamps(content()), message);
}

// The warning mail, the delivery-failure notice and the HTML mail as a
// recipient's mail program reads them: the C library's converter (as mutt
// uses it) and Python's email package both give back the Korean subject and
// text that were sent, under a charset label both know: EUC-KR when every
// character is in it, else UTF-8 (for the code page's extra syllables).
TEST_F(Recorder, MailsReadBackAsTheKoreanThatWasSent) {
    struct Case {
        const char* name;
        std::string subject;  // UTF-8
        std::string body;     // UTF-8, LF line ends
        std::string charset;  // the label the mail goes out under
    };
    const std::vector<Case> cases = {
        {"warning mail in EUC-KR",
         "[펠로린] 스팸메일 발송에 대한 경고: 귀하께서 보내신 메일이 스팸으로 분류되어 "
         "수신자에게 전달되지 않았습니다",
         "안녕하세요.\n보내신 메일은 스팸으로 분류되었습니다.\n.점으로 시작하는 줄\n끝.", "EUC-KR"},
        {"delivery-failure notice", "Returned mail: User unknown",
         "-----Original Message-----\nFrom:a@b.example\nSubject:광고\n\n>>> RCPT To:<me@x>\n"
         "<<< 550 5.1.1 User unknown",
         "EUC-KR"},
        {"syllable outside EUC-KR in the subject",
         "[광고] 똠방각하 특가 안내: 오늘만 드리는 똠방각하의 특별한 가격입니다", "본문입니다.",
         "UTF-8"},
        {"syllable outside EUC-KR in the body only", "스팸 경고",
         "햏햏, 이런 메일은 보내지 마세요.\n\n-----\n  보낸이 : 똠방각하 상회", "UTF-8"},
    };
    start();
    for (const Case& c : cases) {
        for (const bool html : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (html ? " (HTML)" : ""));
            // toCp949 returns "" when a character has no CP949 form, and the ASSERT below catches
            // that. The export receives CP949 bytes, while both readers must give back the UTF-8
            // text.
            const std::string subject = smtp_test::toCp949(c.subject);
            const std::string body = smtp_test::toCp949(c.body);
            ASSERT_FALSE(subject.empty() || body.empty());
            const auto send = html ? &SendHtmlMail : &SendWarnMail;
            // An ASSERT inside the loops ends the whole test at the first send that fails.
            ASSERT_EQ(send("127.0.0.1", port, kFrom, kTo, subject.c_str(), body.c_str()), 1);
            const std::string mail = content();
            // The body comes back as sent, with the line end the transfer adds.
            std::string crLfBody;
            // Turns each LF into CR LF and appends one more line end. For example, "본문입니다."
            // becomes "본문입니다.\r\n".
            for (const char ch : c.body + "\n")
                crLfBody += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

            // readWithIconv gives nothing for an unknown label or a byte that cannot be decoded.
            // The ASSERT stops the test before the optional is dereferenced.
            const auto byIconv = smtp_test::readWithIconv(mail);
            ASSERT_TRUE(byIconv) << mail;
            // The label must match exactly, case included. The Python check lowercases it first.
            EXPECT_EQ(byIconv->charset, c.charset);
            // The first case's subject is about 120 CP949 bytes, whose base64 would be about 160
            // characters on one line. To pass the 78-character check below, it must be split into
            // encoded words on folded lines, and readWithIconv joins them back.
            EXPECT_EQ(byIconv->subject, c.subject);
            EXPECT_EQ(byIconv->body, crLfBody);

            // The script's output is searched for "key": value pairs. If it prints nothing, every
            // search below fails.
            const std::string read = smtp_test::runCommand(
                "/usr/bin/python3 " + (recorderScript().parent_path() / "read_mail.py").string() +
                " " + contentPath().string());
            // The subject is searched as raw UTF-8 bytes, so the script must print non-ASCII
            // characters unescaped.
            EXPECT_NE(read.find("\"subject\": \"" + c.subject + "\""), std::string::npos) << read;
            std::string escaped;
            // Writes each LF as a backslash and n, plus the final line end. The script is
            // therefore expected to report line ends as LF, not CR LF.
            for (const char ch : c.body + "\n")
                escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            EXPECT_NE(read.find("\"body\": \"" + escaped + "\""), std::string::npos) << read;
            std::string label = c.charset;
            for (char& ch : label) ch = static_cast<char>(std::tolower(ch));
            EXPECT_NE(read.find("\"charset\": \"" + label + "\""), std::string::npos) << read;
            EXPECT_NE(read.find("\"mime\": \"1.0\""), std::string::npos) << read;
            EXPECT_NE(read.find("\"date\": true"), std::string::npos) << read;
            // This check and the next are independent searches. Together they expect an
            // angle-bracketed Message-ID ending in "@example.com>".
            EXPECT_NE(read.find("\"messageId\": \"<"), std::string::npos) << read;
            EXPECT_NE(read.find("@example.com>\""), std::string::npos) << read;
            EXPECT_NE(read.find("\"defects\": []"), std::string::npos) << read;
            // Every header line fits the 78 characters mail programs expect.
            const std::string head = mail.substr(0, mail.find("\r\n\r\n"));
            size_t start = 0;
            // Lines are measured without their CR LF. The loop stops at the last CR LF inside
            // head, so the final header line is not measured.
            for (size_t end; (end = head.find("\r\n", start)) != std::string::npos; start = end + 2)
                EXPECT_LE(end - start, 78u) << head.substr(start, end - start);
        }
    }
}

TEST_F(Recorder, BodyLinesStartingWithADotArriveUnchanged) {
    // A line of a lone dot must not end the message, and the rest must not
    // be read as commands; a bare LF goes out as CR LF.
    start();
    // The body holds a leading dot, a lone dot, a would-be QUIT, a doubled dot, a bare LF, and a
    // last dotted line with no line end.
    const std::string body = ".first\r\nmiddle\r\n.\r\nQUIT\r\n..two\r\nbare LF\n.stays";
    ASSERT_EQ(SendWarnMail("127.0.0.1", port, kFrom, kTo, "dots", body.c_str()), 1);
    const std::string headers = sentHeaders(kFrom, kTo, "dots");
    EXPECT_EQ(withFixedStamps(content()),
              headers + ".first\r\nmiddle\r\n.\r\nQUIT\r\n..two\r\nbare LF\r\n.stays\r\n");
    // On the wire each line starting with a dot gains one more: ".first" becomes "..first", "."
    // becomes "..", "..two" becomes "...two". The data then ends with the added CR LF and ".\r\n".
    EXPECT_NE(
        wire().find("\r\n..first\r\nmiddle\r\n..\r\nQUIT\r\n...two\r\nbare LF\r\n..stays\r\n.\r\n"),
        std::string::npos)
        << wire();
}

TEST_F(Recorder, MultiLineRepliesAreReadWhole) {
    // A three-line reply to HELO and a refused message: every reply must be
    // matched to its own command, so the refusal is not reported as success.
    start({"--multiline-helo", "--reject-data"});
    // --reject-data makes the recorder refuse the message. No QUIT on the wire means the client
    // stopped at the refusal.
    EXPECT_EQ(SendWarnMail("127.0.0.1", port, kFrom, kTo, "s", "b"), 0);
    EXPECT_EQ(wire().find("QUIT"), std::string::npos) << wire();
}

TEST_F(Recorder, MultiLineRepliesStillLetTheMailThrough) {
    start({"--multiline-helo"});
    EXPECT_EQ(SendWarnMail("127.0.0.1", port, kFrom, kTo, "s", "b"), 1);
    // The end-of-data line is followed directly by QUIT, so the three-line HELO reply was consumed
    // whole.
    EXPECT_NE(wire().find(".\r\nQUIT\r\n"), std::string::npos) << wire();
}

TEST_F(Recorder, MailServerTestOnlyConnects) {
    start();
    // MailServerTest gives 1 when it can connect. It gives 0 for a port with nothing listening and
    // for an empty or null host.
    EXPECT_EQ(MailServerTest("127.0.0.1", port), 1);
    EXPECT_EQ(MailServerTest("localhost", port), 1);
    EXPECT_EQ(MailServerTest("127.0.0.1", smtp_test::freePort()), 0);
    EXPECT_EQ(MailServerTest("", port), 0);
    EXPECT_EQ(MailServerTest(nullptr, port), 0);
    // A mail still goes through afterwards, and nothing was sent before it.
    ASSERT_EQ(SendWarnMail("127.0.0.1", port, kFrom, kTo, "s", "b"), 1);
    // The wire must start with HELO, so the connections made by MailServerTest sent nothing.
    EXPECT_EQ(wire().rfind("HELO localhost\r\n", 0), 0u) << wire();
}

TEST_F(Recorder, UnsafeArgumentsAreRefusedBeforeAnyCommand) {
    start();
    // "Subject: " plus 1100 bytes makes a header line far over 1023 bytes.
    const std::string longSubject(1100, 'x');
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* subject;
    };
    const std::vector<Case> cases = {
        {"line break in the subject", kFrom, kTo, "hi\r\n.\r\nMAIL FROM: x"},
        {"line feed in the sender", "a@b\nRCPT TO: c@d", kTo, "s"},
        {"carriage return in the recipient", kFrom, "c@d\r", "s"},
        {"header line over 1023 bytes", kFrom, kTo, longSubject.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendWarnMail("127.0.0.1", port, c.from, c.to, c.subject, "body"), 0);
        EXPECT_EQ(SendHtmlMail("127.0.0.1", port, c.from, c.to, c.subject, "body"), 0);
    }
    // All eight refused sends together left nothing on the wire.
    EXPECT_EQ(wire(), "");
}

TEST(SendMailArguments, MissingOrEmptyArgumentsGiveZeroWithoutConnecting) {
    // The listener never accepts, so any connection attempt would wait in its queue.
    smtp_test::SilentListener listener;
    const int port = listener.port();
    using Send =
        int32_t (*)(const char*, int32_t, const char*, const char*, const char*, const char*);
    for (Send send : {&SendWarnMail, &SendHtmlMail}) {
        const char* full[5] = {"127.0.0.1", "a@b", "c@d", "subject", "body"};
        // Each of the five string arguments is replaced in turn by null and then by "". With both
        // exports, that makes 20 sends.
        for (int missing = 0; missing < 5; ++missing) {
            for (const char* replacement : {static_cast<const char*>(nullptr), ""}) {
                const char* args[5];
                std::copy(std::begin(full), std::end(full), args);
                args[missing] = replacement;
                EXPECT_EQ(send(args[0], port, args[1], args[2], args[3], args[4]), 0)
                    << "argument " << missing;
            }
        }
    }
    // Polls for 200 ms. An empty queue means every refusal came before any connection was made.
    EXPECT_FALSE(listener.hasPendingConnection());
}
