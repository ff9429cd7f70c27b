// Mail delivered while the mail profile's disk is full: its file is in the
// Inbox, but the profile cannot record it. The client tells the user once
// why (on the status line and in a box; headless, on standard error), keeps
// trying, and takes the mail as soon as there is room again: it appears in
// the list and reaches the add-in's ItemAdd. The profile lies on a small
// tmpfs (root only; the tests skip otherwise).
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/message_list.h"
#include "mailclient/model/store/profile.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/small_file_system.h"
#include "test_home.h"

#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <memory>

using mailclient::app::testing::countOf;
using mailclient::app::testing::TestHome;
using mailclient::app::testing::waitForLogLine;
using testsupport::SmallFileSystem;

class UnrecordedMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withWindowsItIsToldOnceAndTheMailTakenWhenThereIsRoom();
    void headlessItIsToldOnceOnStandardError();
};

namespace {

const QString kNotRecorded = QStringLiteral("새 메일을 메일 프로필에 기록하지 못했습니다");
const QString kDiskFull = QStringLiteral("디스크에 빈 공간이 없습니다");
constexpr int kMails = 3;

// A home whose profile lies on a small file system, with the test add-in.
struct FullDiskHome {
    SmallFileSystem disk{QStringLiteral("4m")};
    TestHome home;
    QString filler() const { return disk.path() + QStringLiteral("/filler"); }
};

bool prepare(FullDiskHome& h) {
    if (!h.disk.mounted()) return false;
    h.home.useProfileAt(h.disk.path() + QStringLiteral("/mail"));
    h.home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    return true;
}

// The database's log is emptied, so that recording the next mail needs new
// room on the disk (a log of the old size would take it in place).
bool shrinkDatabaseLog(const TestHome& home) {
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(home.profilePath() + QStringLiteral("/profile.db"));
    bool done = sqlite3_open(file.constData(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    done = done && sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) ==
                       SQLITE_OK;
    sqlite3_close(db);
    return done;
}

// Writes the mails into the Inbox's tmp/ while there is room, fills the
// disk, then moves them into new/ (a rename needs no room).
bool deliverOnAFullDisk(const FullDiskHome& h) {
    QStringList staged;
    for (int n = 1; n <= kMails; ++n) {
        const QString file = h.home.writeToInboxTmp(QStringLiteral("꽉 찬 디스크 %1").arg(n));
        if (file.isEmpty()) return false;
        staged << file;
    }
    if (!shrinkDatabaseLog(h.home) || testsupport::fillUp(h.filler()) <= 0) return false;
    for (const QString& file : staged)
        if (TestHome::moveIntoNew(file).isEmpty()) return false;
    return true;
}

bool everyMailReachedTheAddIn(const TestHome& home) {
    for (int n = 1; n <= kMails; ++n)
        if (!waitForLogLine(home, QStringLiteral("ItemAdd 꽉 찬 디스크 %1").arg(n), 30000))
            return false;
    return true;
}

}  // namespace

void UnrecordedMailTest::withWindowsItIsToldOnceAndTheMailTakenWhenThereIsRoom() {
    FullDiskHome h;
    if (!prepare(h)) QSKIP("needs root to mount a small tmpfs for the full disk");
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbOK, kNotRecorded);
    mailclient::app::ClientOptions options;
    options.home = h.home.path();
    mailclient::app::ClientProgram program(options, /*windows=*/true);
    QSignalSpy started(&program, &mailclient::app::ClientProgram::started);
    QVERIFY(program.start());
    QVERIFY(started.wait(20000));
    QVERIFY(waitForLogLine(h.home, QStringLiteral("OnStartupComplete")));
    auto* window = program.windows().front();
    const int rowsBefore = window->messageList()->topLevelItemCount();

    QVERIFY(deliverOnAFullDisk(h));
    QTRY_VERIFY_WITH_TIMEOUT(boxes.shown().size() == 1, 20000);
    const QString told = boxes.shown().front().prompt;
    QVERIFY2(told.contains(kDiskFull) && told.contains(h.home.profilePath()), qPrintable(told));
    QVERIFY2(window->statusBar()->toolTip().contains(kNotRecorded) ||
                 window->statusBar()->currentMessage().contains(kNotRecorded),
             qPrintable(window->statusBar()->currentMessage()));
    // The client keeps trying (after 1, 2, 4 s) without telling again.
    QTest::qWait(4000);
    QCOMPARE(boxes.shown().size(), std::size_t(1));
    QCOMPARE(countOf(h.home.log(), QStringLiteral("ItemAdd")), 0);

    QVERIFY(QFile::remove(h.filler()));
    QVERIFY2(everyMailReachedTheAddIn(h.home), qPrintable(h.home.log().join(QLatin1Char('\n'))));
    QTRY_COMPARE_WITH_TIMEOUT(window->messageList()->topLevelItemCount(), rowsBefore + kMails,
                              10000);
    QCOMPARE(countOf(h.home.log(), QStringLiteral("ItemAdd")), kMails);
    QCOMPARE(boxes.shown().size(), std::size_t(1));
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(QLatin1Char('\n'))));
    QVERIFY(!window->statusBar()->currentMessage().contains(kNotRecorded));
    program.shutdown();
}

void UnrecordedMailTest::headlessItIsToldOnceOnStandardError() {
    FullDiskHome h;
    if (!prepare(h)) QSKIP("needs root to mount a small tmpfs for the full disk");
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(CLIENT_PATH),
                 {QStringLiteral("--home"), h.home.path(), QStringLiteral("--headless"),
                  QStringLiteral("--quit-after"), QStringLiteral("120")});
    QVERIFY(client.waitForStarted());
    QVERIFY(waitForLogLine(h.home, QStringLiteral("OnStartupComplete"), 20000));

    QVERIFY(deliverOnAFullDisk(h));
    QByteArray errors;
    QVERIFY(QTest::qWaitFor(
        [&] {
            errors += client.readAllStandardError();
            return QString::fromLocal8Bit(errors).contains(kNotRecorded);
        },
        20000));
    QTest::qWait(4000);
    QCOMPARE(countOf(h.home.log(), QStringLiteral("ItemAdd")), 0);
    QVERIFY(QFile::remove(h.filler()));
    QVERIFY2(everyMailReachedTheAddIn(h.home), qPrintable(h.home.log().join(QLatin1Char('\n'))));
    client.terminate();
    QVERIFY(client.waitForFinished(30000));
    errors += client.readAllStandardError();
    const QString text = QString::fromLocal8Bit(errors);
    QCOMPARE(text.count(kNotRecorded), 1);
    QVERIFY2(text.contains(kDiskFull), qPrintable(text));
    QCOMPARE(client.exitCode(), 0);
}

QTEST_MAIN(UnrecordedMailTest)
#include "unrecorded_mail_qtest.moc"
