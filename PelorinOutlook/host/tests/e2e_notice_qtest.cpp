// The add-in's start-up in the mail-client program, with a product server
// (https, a test authority the home trusts) whose new notice page names
// things on this machine: a named pipe nobody writes to and a device that
// never ends. The notice still opens at start-up, the pipe is never read,
// memory is not exhausted, and the client ends normally on SIGTERM once the
// notice is up. And notice pages nested beyond what Qt's text view lays out
// (tables in tables, lists in lists, tags never closed): the client shows
// them at every start without crashing or hanging, and ends on --quit-after
// and on SIGTERM.
#include <sys/resource.h>

#include <QDir>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/tests/local_access_watch.h"
#include "e2e_home.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;

// Answers the update-info text (a new notice) and the notice page.
class NoticeServer {
public:
    NoticeServer(const Home& home, QByteArray page) : page_(std::move(page)) {
        if (!certificates_.ok()) return;
        QFile cert(certificates_.serverCert()), key(certificates_.serverKey());
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        server_.setSslConfiguration(config);
        QDir(home.path()).mkpath(QStringLiteral("certificates"));
        QFile::copy(certificates_.caPath(),
                    home.path() + QStringLiteral("/certificates/roots.pem"));
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                    if (noticeSocket_ == socket) noticeDone = true;
                });
            }
        });
        listening_ = server_.listen(QHostAddress::LocalHost);
        platform::registry::writeString(
            platform::HKEY_CURRENT_USER, engine::kSettingsKey, "Server_Address",
            QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()).toStdString());
    }
    bool listening() const { return listening_; }
    // Ready for the next start of the client.
    void reset() {
        asked.clear();
        noticeDone = false;
        noticeSocket_ = nullptr;
    }
    QStringList asked;
    // The client has closed the connection that brought the notice page: the
    // fetch object is gone, so the window has been filled and shown.
    bool noticeDone = false;

private:
    void answer(QSslSocket* socket) {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QByteArray path = request.split(' ').value(1);
        asked << QString::fromLatin1(path);
        QByteArray body;
        if (path.endsWith("/UpdateInfo.jsp"))
            body = "[PELORIN]\r\nMEMBER_NOTICE=99\r\nEVENT_NOTICE=0\r\nOUTLOOK=1.0\r\n";
        else if (path.endsWith("/notice.html"))
            body = page_, noticeSocket_ = socket;
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    testpeer::TestCertificates certificates_;
    QSslServer server_;
    QByteArray page_;
    QSslSocket* noticeSocket_ = nullptr;
    std::map<QSslSocket*, QByteArray> requests_;
    bool listening_ = false;
};

// The mail-client program on the home, without windows, its data capped (a
// page that reads a device fails within this instead of taking the
// machine's memory).
std::unique_ptr<QProcess> startClient(const Home& home, const QStringList& extra = {}) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELORIN_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client->setProcessEnvironment(environment);
#if !defined(__SANITIZE_ADDRESS__)
    client->setChildProcessModifier([] {
        rlimit cap{rlim_t(3) << 30, rlim_t(3) << 30};
        ::setrlimit(RLIMIT_DATA, &cap);
    });
#endif
    client->start(
        QStringLiteral(CLIENT_PATH),
        QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--headless")} + extra);
    return client;
}

QString repeated(const char* piece, int n) {
    return QString::fromLatin1(piece).repeated(n);
}

}  // namespace

class NoticeProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noticeNamingAPipeAndADeviceDoesNotHoldUpTheStartup() {
        Home home;
        QTemporaryDir local;
        testsupport::LocalAccessWatch watch;
        const QString pipe = local.filePath(QStringLiteral("notice.png"));
        QVERIFY(watch.watchPipe(pipe));
        const QString page =
            "<html><head><link rel=\"stylesheet\" href=\"/dev/zero\"></head><body>"
            "<p>펠로린 새 공지</p><img src=\"" +
            pipe + "\"><img src=\"/dev/zero\"><img src=\"file:///dev/zero\"></body></html>";
        NoticeServer server(
            home, QByteArray::fromStdString(platform::codepage::utf8ToCp949(page.toStdString())));
        QVERIFY(server.listening());

        const auto started = startClient(home);
        QProcess& client = *started;
        QVERIFY(client.waitForStarted());
        bool terminated = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A page read from the pipe fails here at once.
                if (watch.accesses() > 0) return true;
                if (!terminated && server.noticeDone) {
                    terminated = true;
                    client.terminate();
                }
                return client.state() == QProcess::NotRunning;
            },
            kWaitMs));
        QCOMPARE(watch.accesses(), 0);
        const QString errors = QString::fromUtf8(client.readAllStandardError());
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        QVERIFY2(!errors.contains(QStringLiteral(" ERROR : ")), qPrintable(errors));
        // The notice was shown: its page fetched, its key stored.
        QVERIFY(server.asked.contains("/pelorin/pelorin20/outlook/notice.html"));
        const auto stored = platform::registry::readString(platform::HKEY_CURRENT_USER,
                                                           engine::kSettingsKey, "Notice");
        QCOMPARE(QString::fromStdString(stored.value_or("<none>")), QStringLiteral("99"));
        QVERIFY(terminated);
    }

    void deeplyNestedNoticeStartsAndEndsTheClient_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("3000 nested one-cell tables, 99 KB")
            << repeated("<table><tr><td>", 3000) + "공지" + repeated("</td></tr></table>", 3000);
        QTest::newRow("30 nested two-cell tables, 1.6 KB")
            << repeated("<table border=1><tr><td>a</td><td>", 30) + "공지" +
                   repeated("</td></tr></table>", 30);
        QTest::newRow("500 nested one-cell tables") << repeated("<table><tr><td>", 500) + "공지";
        QTest::newRow("tables after a table's last cell")
            << "<table><tr><td>a</td></tr>" + repeated("<table><tr><td>b</td></tr></table>", 40) +
                   "공지";
        QTest::newRow("50,000 nested lists") << repeated("<ul><li>", 50000) + "공지";
        QTest::newRow("200,000 divs") << repeated("<div>", 200000) + "공지";
        QTest::newRow("60,000 unclosed <b><i>") << repeated("<b><i>", 60000) + "공지";
    }

    // Each page pops up at start-up, twice: the first start ends on
    // --quit-after, the second on SIGTERM once the notice is up; neither
    // crashes nor hangs, and the notice was taken both times.
    void deeplyNestedNoticeStartsAndEndsTheClient() {
        QFETCH(QString, page);
        Home home;
        NoticeServer server(home, ("<html><body>" + page + "</body></html>").toUtf8());
        QVERIFY(server.listening());

        // The add-in's start-up shows the notice within a second or two;
        // the quit comes well after.
        auto first = startClient(home, {QStringLiteral("--quit-after"), QStringLiteral("8")});
        QVERIFY(first->waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return first->state() == QProcess::NotRunning; }, kWaitMs));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(server.noticeDone);
        const auto stored = platform::registry::readString(platform::HKEY_CURRENT_USER,
                                                           engine::kSettingsKey, "Notice");
        QCOMPARE(QString::fromStdString(stored.value_or("<none>")), QStringLiteral("99"));

        // The same notice again at the next start (it may pop up again).
        server.reset();
        auto second = startClient(home);
        QVERIFY(second->waitForStarted());
        bool terminated = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!terminated && server.noticeDone) {
                    terminated = true;
                    second->terminate();
                }
                return second->state() == QProcess::NotRunning;
            },
            kWaitMs));
        QVERIFY(terminated);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const QString errors = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral(" ERROR : ")), qPrintable(errors));
    }
};

QTEST_MAIN(NoticeProcessTest)
#include "e2e_notice_qtest.moc"
