// PelorinSmtp against aiosmtpd, postfix's smtp-sink with faults, and peers
// that fail on purpose.
#include "PelorinCommon/pelorin_smtp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_application.h"
#include "platform/vb/vb.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// Path to postfix's smtp-sink. canRunSmtpSink checks that it exists before any case starts it.
const QString kSmtpSink = QStringLiteral("/usr/sbin/smtp-sink");

// Headers end in CR LF, but the body's last line has no line end. The tests expect every accepted
// mail to arrive as this text plus "\r\n", so the sender adds the line end before the final dot.
const QString kMail = QStringLiteral(
    "From: sender@example.org\r\nTo: user@example.com\r\nSubject: hello\r\n\r\n"
    "first line\r\nsecond line");

// The first argument after the script picks the peer's behaviour: "store", "greet554", "silent" or
// "backlog". A directory follows where the peer writes what it received.
QString peerScript() {
    return testpeer::sourceDir() + "/PelorinCommon/tests/smtp_peer.py";
}

// A server that ends lines at every LF, bare or not, and records each
// connection's commands and accepted mail (shared with the native sender's
// tests).
QString laxPeerScript() {
    return testpeer::sourceDir() + "/PelorinLibrary/smtp/tests/lax_smtp_peer.py";
}

// Lets the system pick a loopback port, then frees it when the probe is destroyed on return. The
// number is unused at that moment, but nothing keeps it reserved. If listening fails, serverPort()
// gives 0.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// postfix's smtp-sink on a free port with extra options (a fault to inject).
class SmtpSink {
public:
    // The port is chosen before the process starts, because the listening address is part of
    // smtp-sink's arguments.
    explicit SmtpSink(const QStringList& options) : port_(freePort()) {
        process_.setProgram(kSmtpSink);
        process_.setArguments(QStringList{"-u", "nobody"} + options +
                              QStringList{QStringLiteral("127.0.0.1:%1").arg(port_), "10"});
        process_.start();
        // Ready once it accepts a connection.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            if (probe.waitForConnected(200)) return;
            QThread::msleep(50);
        }
        // Port 0 marks a sink that never accepted a connection. The test asserts on it instead of
        // sending to a dead port.
        port_ = 0;
    }
    // Kills the sink and waits up to 5 s. Each case in the loop creates and destroys its own sink,
    // so one fault's sink does not outlive its case.
    ~SmtpSink() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_;
};

class PelorinSmtpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::TestCoreApplication(); }
    void TearDown() override { EXPECT_EQ(boxes.failures().join("\n"), QString()); }

    // smtp-sink is started with "-u nobody", which needs root. Without root or without the binary,
    // the sink test skips.
    static bool canRunSmtpSink() { return geteuid() == 0 && QFile::exists(kSmtpSink); }

    // What the lax peer recorded for its n-th connection, once it has ended.
    QByteArray laxRecord(int n, const char* kind) {
        // Connections are counted from 1. Polls up to 250 × 20 ms, about 5 s, for the peer's
        // "<n>.done" marker so the record is complete before it is read. If the record file is
        // missing, it returns an empty array; the EXPECT above has already reported the failure.
        const QString done = dir.filePath(QStringLiteral("%1.done").arg(n));
        for (int i = 0; i < 250 && !QFile::exists(done); ++i) QThread::msleep(20);
        EXPECT_TRUE(QFile::exists(done)) << "connection " << n;
        QFile file(dir.filePath(QStringLiteral("%1.%2").arg(n).arg(kind)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Always sends to the loopback address on the given peer's port.
    int16_t sendTo(const testpeer::Peer& server, const QString& from, const QString& to,
                   const QString& content) {
        return smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(server.port()), from, to,
                                 content);
    }

    // gtest builds a new fixture for each test, so every test gets an empty directory and the
    // store peer's numbering starts again at 1.json.
    QTemporaryDir dir;
    PelorinSmtp smtp;
    // TearDown fails the test if any message box was recorded.
    gui::ScriptedMessageBoxes boxes;  // the class shows no message
};

TEST_F(PelorinSmtpTest, SendsThePreparedMailToAiosmtpd) {
    testpeer::Peer server(kPython, {peerScript(), "store", dir.path()});
    ASSERT_NE(server.port(), 0);
    // The added lines include one starting with a dot and a lone dot line. A sender that did not
    // dot-stuff would end the DATA phase early at the lone dot.
    const QString content = kMail + QStringLiteral("\r\n.hidden dot line\r\n.\r\nafter the dot");
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(server.port()),
                                "sender@example.org", "user@example.com", content),
              1);

    // The store peer writes one JSON file per accepted mail, numbered from 1.
    QFile stored(dir.filePath("1.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject mail = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_EQ(mail["from"].toString(), "sender@example.org");
    EXPECT_EQ(mail["to"].toArray(), QJsonArray{"user@example.com"});
    // Lines that start with a dot arrive as written, the lone dot included;
    // the line end before the final dot belongs to the mail.
    EXPECT_EQ(mail["content"].toString().toStdString(), (content + "\r\n").toStdString());

    // The same object checks the server and sends again.
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(server.port())), vb::True);
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(server.port()), "a@example.org",
                                "b@example.com", kMail),
              1);
    EXPECT_TRUE(QFile::exists(dir.filePath("2.json")));
}

TEST_F(PelorinSmtpTest, MissingArgumentsNeedNoNetwork) {
    // Port 1 is closed: a connection attempt would give 0, not 2.
    struct Case {
        const char* server;
        const char* from;
        const char* to;
    };
    // Each case leaves one of server, sender or recipient empty. Getting 2 while port 1 would give
    // 0 shows the check runs before any connection attempt.
    for (const Case c :
         {Case{"", "a@x", "b@y"}, Case{"127.0.0.1", "", "b@y"}, Case{"127.0.0.1", "a@x", ""}}) {
        EXPECT_EQ(smtp.SendSmtpMail(c.server, 1, c.from, c.to, kMail), 2) << c.server << c.from;
    }
}

TEST_F(PelorinSmtpTest, GreetingOtherThan220GetsNoHelo) {
    testpeer::Peer server(kPython, {peerScript(), "greet554", dir.path()});
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(server.port()), "a@x.org",
                                "b@y.org", kMail),
              2);
    // The peer writes its log after the client hangs up. Reading at once could find an empty file
    // and pass for the wrong reason.
    QThread::msleep(200);  // lets the peer log whatever it received
    QFile lines(dir.filePath("lines.txt"));
    const QByteArray received = lines.open(QIODevice::ReadOnly) ? lines.readAll() : QByteArray();
    EXPECT_FALSE(received.contains("HELO")) << received.toStdString();
}

TEST_F(PelorinSmtpTest, NoServerMeansNoConnection) {
    // Nothing listens on a port just freed by freePort, so the connection is refused and both
    // calls report no connection.
    const int port = freePort();
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(port), "a@x", "b@y", kMail), 0);
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(port)), vb::False);
    // The reserved ".invalid" top-level domain never resolves, so name lookup fails and the result
    // is 0 as well.
    EXPECT_EQ(smtp.SendSmtpMail("no-such-host.invalid", 25, "a@x", "b@y", kMail), 0);
}

TEST_F(PelorinSmtpTest, SilentServersEndAtTheTimeOut) {
    // Keeps both silent cases short. Without a greeting the send ends in 2, and a connection never
    // accepted ends in 0.
    smtp.Timeout = 1;
    // Connected but never greeted: the greeting is not 220.
    testpeer::Peer silent(kPython, {peerScript(), "silent"});
    ASSERT_NE(silent.port(), 0);
    EXPECT_EQ(
        smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(silent.port()), "a@x", "b@y", kMail),
        2);
    // The connection itself is never answered: no connection.
    testpeer::Peer full(kPython, {peerScript(), "backlog"});
    ASSERT_NE(full.port(), 0);
    EXPECT_EQ(
        smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(full.port()), "a@x", "b@y", kMail), 0);
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(full.port())), vb::False);
}

// Each fault makes the send end in 2, and only the sink without options accepts the mail. The
// check after each case shows the sink still answers, so a CheckSmtpServer failure would point at
// the client and not at the server.
TEST_F(PelorinSmtpTest, SmtpSinkAcceptsAndFaultsAreRefusals) {
    if (!canRunSmtpSink()) GTEST_SKIP() << "smtp-sink runs as root with -u nobody";
    struct Case {
        QStringList options;
        int16_t result;
        const char* what;
    };
    const Case cases[] = {
        {{}, 1, "accepting sink"},
        {{"-f", "CONNECT"}, 2, "5xx greeting"},
        {{"-f", "RCPT"}, 2, "5xx to RCPT"},
        {{"-f", "DATA"}, 2, "5xx to DATA"},
        {{"-q", "MAIL"}, 2, "dropped after MAIL"},
        {{"-q", "."}, 2, "dropped after the mail's end"},
        {{"-Q", "HELO"}, 2, "421 and dropped after HELO"},
    };
    for (const Case& c : cases) {
        SmtpSink sink(c.options);
        ASSERT_NE(sink.port(), 0) << c.what;
        EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(sink.port()),
                                    "sender@example.org", "user@example.com", kMail),
                  c.result)
            << c.what;
        // A fault of one mail does not spoil the next server check.
        EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(sink.port())), vb::True)
            << c.what;
    }
}

TEST_F(PelorinSmtpTest, CheckAfterAFailedSendAsksTheServerAgain) {
    const int port = freePort();
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(port), "a@x", "b@y", kMail), 0);
    testpeer::Peer server(kPython, {peerScript(), "store", dir.path()});
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(server.port())), vb::True);
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(port)), vb::False);
}

TEST_F(PelorinSmtpTest, ContentLinesNeverBecomeCommandsAndArriveWithCrLf) {
    testpeer::Peer server(kPython, {laxPeerScript(), dir.path()});
    ASSERT_NE(server.port(), 0);
    struct Case {
        const char* name;
        QString content;
        QByteArray arrives;
    };
    // Bare LF and bare CR both become CR LF, while an existing CR LF is kept. In "..x\r\n\n\r.y"
    // that gives three CR LF pairs before ".y". Dot lines arrive exactly as written, so they are
    // stuffed on the way and unstuffed by the server. Non-ASCII text is expected as the converted
    // bytes given here.
    const Case cases[] = {
        {"dot line after CR LF", "a\r\n.\r\nRCPT TO:evil@z\r\nb", "a\r\n.\r\nRCPT TO:evil@z\r\nb"},
        {"dot line after bare LF", "a\n.\nRCPT TO:evil@z\nb", "a\r\n.\r\nRCPT TO:evil@z\r\nb"},
        {"dot line after bare CR", "a\r.\rRCPT TO:evil@z\rb", "a\r\n.\r\nRCPT TO:evil@z\r\nb"},
        {"dot at the very start", ".\r\nMAIL FROM:evil@z", ".\r\nMAIL FROM:evil@z"},
        {"lone dot as the last line", "a\n.", "a\r\n."},
        {"doubled dot and mixed ends", "..x\r\n\n\r.y", "..x\r\n\r\n\r\n.y"},
        {"Korean text", QStringLiteral("스팸\n.경고"), "\xbd\xba\xc6\xd4\r\n.\xb0\xe6\xb0\xed"},
    };
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendTo(server, "a@x.org", "b@y.org", c.content), 1);
        ++connection;
        // The lax peer ends commands at any LF. Seeing exactly four commands proves that no
        // content line leaked out as a command.
        EXPECT_EQ(laxRecord(connection, "commands").toStdString(),
                  "HELO localhost\nMAIL FROM:a@x.org\nRCPT TO:b@y.org\nData\n");
        EXPECT_EQ(laxRecord(connection, "data").toStdString(), (c.arrives + "\r\n").toStdString());
    }
}

// CR, LF or NUL in the sender or recipient, or NUL in the content, makes the send return 2.
TEST_F(PelorinSmtpTest, LineBreaksAndNulInCommandTextsAreRefusedBeforeConnecting) {
    testpeer::Peer server(kPython, {laxPeerScript(), dir.path()});
    ASSERT_NE(server.port(), 0);
    const QString nul(QChar(0));
    struct Case {
        const char* name;
        QString from, to, content;
    };
    const Case cases[] = {
        {"CR in the sender", "a@x\rRCPT TO:evil@z", "b@y", kMail},
        {"LF in the sender", "a@x\nRCPT TO:evil@z", "b@y", kMail},
        {"CR LF in the sender", "a@x\r\nRCPT TO:evil@z", "b@y", kMail},
        {"NUL in the sender", "a@x" + nul + "z", "b@y", kMail},
        {"CR in the recipient", "a@x", "b@y\rRCPT TO:evil@z", kMail},
        {"LF in the recipient", "a@x", "b@y\nRCPT TO:evil@z", kMail},
        {"CR LF in the recipient", "a@x", "b@y\r\nRCPT TO:evil@z", kMail},
        {"NUL in the recipient", "a@x", "b@y" + nul + "z", kMail},
        {"NUL in the mail", "a@x", "b@y", kMail + nul + "rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendTo(server, c.from, c.to, c.content), 2);
    }
    // Nothing connected before this mail: it is the peer's first connection.
    EXPECT_EQ(sendTo(server, "a@x", "b@y", kMail), 1);
    EXPECT_EQ(laxRecord(1, "commands").toStdString(),
              "HELO localhost\nMAIL FROM:a@x\nRCPT TO:b@y\nData\n");
}

// With "--close-after-data", the peer hangs up right after accepting the data. Each of the five
// sends must still report 1, and connection i must hold the whole mail.
TEST_F(PelorinSmtpTest, AcceptedMailIsSentWhenTheServerHangsUpAtOnce) {
    testpeer::Peer server(kPython, {laxPeerScript(), dir.path(), "--close-after-data"});
    ASSERT_NE(server.port(), 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(sendTo(server, "a@x", "b@y", kMail), 1) << "mail " << i;
        EXPECT_EQ(laxRecord(i, "data").toStdString(), (kMail + "\r\n").toStdString());
    }
}

}  // namespace
