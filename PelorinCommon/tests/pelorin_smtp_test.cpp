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
#include "platform/vb/vb.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kSmtpSink = QStringLiteral("/usr/sbin/smtp-sink");

const QString kMail = QStringLiteral(
    "From: sender@example.org\r\nTo: user@example.com\r\nSubject: hello\r\n\r\n"
    "first line\r\nsecond line");

QString peerScript() {
    return testpeer::sourceDir() + "/PelorinCommon/tests/smtp_peer.py";
}

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// postfix's smtp-sink on a free port with extra options (a fault to inject).
class SmtpSink {
public:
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
        port_ = 0;
    }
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
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "pelorin_smtp_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void TearDown() override { EXPECT_EQ(boxes.failures().join("\n"), QString()); }

    static bool canRunSmtpSink() { return geteuid() == 0 && QFile::exists(kSmtpSink); }

    QTemporaryDir dir;
    PelorinSmtp smtp;
    gui::ScriptedMessageBoxes boxes;  // the class shows no message
};

TEST_F(PelorinSmtpTest, SendsThePreparedMailToAiosmtpd) {
    testpeer::Peer server(kPython, {peerScript(), "store", dir.path()});
    ASSERT_NE(server.port(), 0);
    const QString content = kMail + QStringLiteral("\r\n.hidden dot line\r\n.\r\nafter the dot");
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(server.port()),
                                "sender@example.org", "user@example.com", content),
              1);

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
    QThread::msleep(200);  // lets the peer log whatever it received
    QFile lines(dir.filePath("lines.txt"));
    const QByteArray received = lines.open(QIODevice::ReadOnly) ? lines.readAll() : QByteArray();
    EXPECT_FALSE(received.contains("HELO")) << received.toStdString();
}

TEST_F(PelorinSmtpTest, NoServerMeansNoConnection) {
    const int port = freePort();
    EXPECT_EQ(smtp.SendSmtpMail("127.0.0.1", static_cast<int16_t>(port), "a@x", "b@y", kMail), 0);
    EXPECT_EQ(smtp.CheckSmtpServer("127.0.0.1", static_cast<int16_t>(port)), vb::False);
    EXPECT_EQ(smtp.SendSmtpMail("no-such-host.invalid", 25, "a@x", "b@y", kMail), 0);
}

TEST_F(PelorinSmtpTest, SilentServersEndAtTheTimeOut) {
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

}  // namespace
