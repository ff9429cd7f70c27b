// The add-in in the mail-client program run as its own process: mail
// delivered while it was down is judged by the start-up scan (mail already
// marked is not judged again), and a client killed with SIGKILL in the middle
// of a burst loses no mail, leaves none in two folders, and judges every mail
// once it has been started again. A client told to quit while the add-in's
// start-up still processes events (waiting for the server) shuts down once
// that start-up has returned, and writes the add-in's lists and settings;
// while the server answers slowly, the quit ends the start-up's fetch at once.
#include <QElapsedTimer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>

#include "PelorinCommon/tests/test_certificates.h"

#include "PelorinOutlook/engine/settings.h"
#include "e2e_home.h"
#include "mailclient/model/application.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/core/registry.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;

// The product's server over https on 127.0.0.1, its certificate signed by a
// test authority that the home trusts as the user's own root. Each request
// is answered by `answer` with its socket.
class ProductServer {
public:
    ProductServer(const Home& home, std::function<void(QSslSocket*)> answer)
        : answer_(std::move(answer)) {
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
                asked = true;
                answer_(socket);
            }
        });
        listening_ = server_.listen(QHostAddress::LocalHost);
        platform::registry::writeString(
            platform::HKEY_CURRENT_USER, engine::kSettingsKey, "Server_Address",
            QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()).toStdString());
    }
    bool listening() const { return listening_; }
    bool asked = false;

private:
    testpeer::TestCertificates certificates_;
    QSslServer server_;
    std::function<void(QSslSocket*)> answer_;
    bool listening_ = false;
};

}  // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mailDeliveredWhileDownIsJudgedByTheStartupScan();
    void killedMidBurstLosesNothingAndJudgesEveryMailAfterARestart();
    void quitDuringTheAddInsStartupWaitsForItAndSavesEverything_data();
    void quitDuringTheAddInsStartupWaitsForItAndSavesEverything();
    void quitWhileTheServerAnswersSlowlyEndsTheFetchAtOnce_data();
    void quitWhileTheServerAnswersSlowlyEndsTheFetchAtOnce();
};

void ProcessTest::mailDeliveredWhileDownIsJudgedByTheStartupScan() {
    Home home;
    home.deliver(1, kSpammer, QStringLiteral("이미 검사함"), QStringLiteral("marked"));
    home.deliver(2, kSpammer, QStringLiteral("광고"), QStringLiteral("down-spam"));
    home.deliver(1, QStringLiteral("a@b.example"), QStringLiteral("안부"),
                 QStringLiteral("down-normal"));
    {
        // One mail already carries the checked mark: the scan leaves it.
        auto application = mailclient::model::Application::create(
            (home.path() + QStringLiteral("/mail")).toStdString());
        auto items = application->GetNamespace(QStringLiteral("MAPI"))
                         ->GetDefaultFolder(mailclient::model::olFolderInbox)
                         ->Items();
        int marked = 0;
        for (int i = 1; i <= items->Count(); ++i) {
            auto item = items->Item(i);
            if (item->Subject() == QStringLiteral("이미 검사함 1")) {
                item->setMileage(QStringLiteral("PL"));
                ++marked;
            }
        }
        QCOMPARE(marked, 1);
    }

    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(home.checkedCount(), 4, kWaitMs);
    QVERIFY(stopClientProcess(*client));

    auto where = home.messageLocations();
    QCOMPARE(where[messageId(QStringLiteral("marked"), 1)], QStringList{home.inbox()});
    QCOMPARE(where[messageId(QStringLiteral("down-normal"), 1)], QStringList{home.inbox()});
    for (int n = 1; n <= 2; ++n)
        QCOMPARE(where[messageId(QStringLiteral("down-spam"), n)],
                 QStringList{home.folder(kSpamFolder)});
    // Counted once per judged mail: the marked one was not judged again.
    QCOMPARE(home.spammerCountOnDisk(), 2);
}

void ProcessTest::killedMidBurstLosesNothingAndJudgesEveryMailAfterARestart() {
    Home home;
    constexpr int kBurst = 300;
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    std::unique_ptr<QProcess> delivery(
        home.startDelivery(kBurst, kSpammer, QStringLiteral("광고"), QStringLiteral("kill"), 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(home.checkedCount() >= 30, kWaitMs);
    ::kill(pid_t(client->processId()), SIGKILL);
    QVERIFY(client->waitForFinished(kWaitMs));
    QVERIFY(delivery->state() == QProcess::NotRunning || delivery->waitForFinished(kWaitMs));
    const int judgedBeforeKill = home.checkedCount();
    QVERIFY2(judgedBeforeKill < kBurst, "the kill came after the whole burst was judged");

    client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    // Every mail reaches the spam folder, once: the scan judged what the
    // killed run left in the Inbox.
    const QStringList spamFolder{home.folder(kSpamFolder)};
    const auto allInSpamFolder = [&] {
        const auto where = home.messageLocations();
        if (int(where.size()) != kBurst) return false;
        for (const auto& [id, folders] : where)
            if (folders != spamFolder) return false;
        return true;
    };
    QVERIFY(QTest::qWaitFor(allInSpamFolder, kWaitMs));
    QVERIFY(stopClientProcess(*client));

    const auto where = home.messageLocations();
    for (int n = 1; n <= kBurst; ++n)
        QCOMPARE(where.at(messageId(QStringLiteral("kill"), n)), spamFolder);
    QCOMPARE(home.messageCount(), kBurst);
    // Move and marks are one step: a mail in the spam folder carries them.
    const QStringList unchecked = home.uncheckedFiles();
    QVERIFY2(unchecked.isEmpty(), qPrintable(unchecked.join(QLatin1Char('\n'))));
}

void ProcessTest::quitDuringTheAddInsStartupWaitsForItAndSavesEverything_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminateWhenAsked");
    // The quit timer fires in the first round of events the start-up runs.
    QTest::newRow("--quit-after 0")
        << QStringList{QStringLiteral("--quit-after"), QStringLiteral("0")} << false;
    // SIGTERM while the start-up waits for the server's answer.
    QTest::newRow("SIGTERM") << QStringList{} << true;
    // Headless, "shown" is reported once the add-ins were told the start-up
    // is complete, which the start-up's own rounds of events deliver.
    QTest::newRow("--quit-when-shown") << QStringList{QStringLiteral("--quit-when-shown")} << false;
}

void ProcessTest::quitDuringTheAddInsStartupWaitsForItAndSavesEverything() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminateWhenAsked);
    Home home;
    home.deliver(3, kSpammer, QStringLiteral("광고"), QStringLiteral("quit"));

    // The product server answers a moment after it was asked, so the
    // add-in's start-up processes events for a while.
    std::unique_ptr<QProcess> client;
    ProductServer server(home, [&](QSslSocket* socket) {
        if (terminateWhenAsked && client) ::kill(pid_t(client->processId()), SIGTERM);
        QTimer::singleShot(500, socket, [socket] {
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    QVERIFY(server.listening());

    client = startClientProcess(home, {arguments});
    QVERIFY(client->waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return client->state() == QProcess::NotRunning; }, kWaitMs));
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);
    if (terminateWhenAsked) QVERIFY(server.asked);
    if (arguments.contains(QStringLiteral("--quit-when-shown")))
        QVERIFY(client->readAllStandardOutput().startsWith("shown "));

    // Written at shut-down: the settings and the lists.
    const auto stored = [](const char* name) {
        return platform::registry::readDword(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                             name) ||
               platform::registry::readString(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                              name);
    };
    QVERIFY(stored("Option_Filter_NewGrade"));
    QVERIFY(home.spammerCountOnDisk() >= 0);
    QCOMPARE(home.messageCount(), 3);
    for (const auto& [id, folders] : home.messageLocations())
        QCOMPARE(folders.size(), qsizetype(1));
}

void ProcessTest::quitWhileTheServerAnswersSlowlyEndsTheFetchAtOnce_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--quit-after 1")
        << QStringList{QStringLiteral("--quit-after"), QStringLiteral("1")};
    QTest::newRow("SIGTERM") << QStringList{};
}

void ProcessTest::quitWhileTheServerAnswersSlowlyEndsTheFetchAtOnce() {
    QFETCH(QStringList, arguments);
    Home home;
    // 300 bytes every 5 seconds of a 30,000-byte answer: 500 s in all, far
    // beyond the fetch's own deadline (20 s).
    std::unique_ptr<QProcess> client;
    QElapsedTimer sinceAsked;
    ProductServer server(home, [&](QSslSocket* socket) {
        sinceAsked.start();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n");
        // SIGTERM while the add-in reads the answer's body.
        if (arguments.isEmpty() && client)
            QTimer::singleShot(1000, socket, [&] { ::kill(pid_t(client->processId()), SIGTERM); });
        auto* drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket,
                         [socket] { socket->write(QByteArray(300, 'x')); });
        drip->start(5000);
    });
    QVERIFY(server.listening());

    client = startClientProcess(home, {arguments});
    QVERIFY(client->waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return client->state() == QProcess::NotRunning; }, kWaitMs));
    QVERIFY(server.asked);
    // At once, not at the fetch's deadline.
    QVERIFY2(sinceAsked.elapsed() < 12000, qPrintable(QString::number(sinceAsked.elapsed())));
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);
}

QTEST_MAIN(ProcessTest)
#include "e2e_process_qtest.moc"
