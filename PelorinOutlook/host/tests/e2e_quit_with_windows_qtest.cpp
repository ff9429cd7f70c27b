// The mail client with windows, on a desktop, asked to quit while a window of
// the add-in waits for the user (the first-run friend setup, a modal dialog):
// by --quit-after or by SIGTERM, as a session's end sends it, the client
// closes the window as cancelled and ends, instead of waiting for someone to
// answer it.
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "e2e_home.h"
#include "platform/core/registry.h"
#include "platform/testing/desktop_session.h"

namespace {

constexpr int kWaitMs = 90000;
const QString kFriendSetupTitle = QStringLiteral("친구추가하기");

bool windowShown(const testsupport::DesktopSession& desktop, const QString& title) {
    QProcess tree;
    tree.setProcessEnvironment(desktop.environment());
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!tree.waitForFinished(10000)) return false;
    return QString::fromUtf8(tree.readAllStandardOutput())
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

}  // namespace

class QuitWithWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quitWhileAModalWindowWaitsEndsTheClient_data();
    void quitWhileAModalWindowWaitsEndsTheClient();
};

void QuitWithWindowsTest::quitWhileAModalWindowWaitsEndsTheClient_data() {
    QTest::addColumn<bool>("terminate");
    QTest::newRow("--quit-after") << false;
    QTest::newRow("SIGTERM") << true;
}

void QuitWithWindowsTest::quitWhileAModalWindowWaitsEndsTheClient() {
    QFETCH(bool, terminate);
    testsupport::DesktopSession desktop(QSize(1024, 768));
    if (!desktop.problem().isEmpty()) QSKIP(qPrintable(desktop.problem()));
    e2e::Home home;
    // A first start: the add-in asks for the user's friends in a modal window.
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, "Software\\Pelorin20\\Outlook",
                                   "Option_Start_FriendForm", 0);

    QProcess client;
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("PELORIN_HOME"), home.path());
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{QStringLiteral("--home"), home.path()};
    // Long enough for the window to be seen first on a loaded machine.
    if (!terminate) arguments << QStringLiteral("--quit-after") << QStringLiteral("20");
    client.start(QStringLiteral(CLIENT_PATH), arguments);
    QVERIFY(client.waitForStarted());

    QElapsedTimer shown;
    shown.start();
    while (!windowShown(desktop, kFriendSetupTitle) && client.state() == QProcess::Running &&
           shown.elapsed() < kWaitMs)
        QTest::qWait(200);
    QVERIFY2(client.state() == QProcess::Running, "the client ended before asking");
    QVERIFY2(windowShown(desktop, kFriendSetupTitle), "the friend setup was not shown");

    if (terminate) ::kill(pid_t(client.processId()), SIGTERM);
    if (!client.waitForFinished(kWaitMs)) {
        client.kill();
        client.waitForFinished();
        QFAIL("the client went on waiting for the friend setup to be answered");
    }
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_MAIN(QuitWithWindowsTest)
#include "e2e_quit_with_windows_qtest.moc"
