// The add-in in the mail-client program started on a profile whose database
// was overwritten with garbage: the client says the mail profile was damaged,
// keeps the database aside, makes the index again from the mail folders, and
// the add-in judges new mail as before.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "e2e_home.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;

}  // namespace

class DamagedProfileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newMailIsJudgedAfterTheIndexIsMadeAgain();
};

void DamagedProfileTest::newMailIsJudgedAfterTheIndexIsMadeAgain() {
    Home home;
    home.deliver(2, kSpammer, QStringLiteral("광고"), QStringLiteral("before"));
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(home.checkedCount(), 2, kWaitMs);
    client->terminate();
    QVERIFY(client->waitForFinished(kWaitMs));
    QCOMPARE(client->exitCode(), 0);

    QFile database(home.profileDatabase());
    const qint64 size = database.size();
    QVERIFY(size > 0 && database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray garbage(size, '\0');
    for (qint64 i = 0; i < size; ++i) garbage[i] = char((i * 7919 + 13) % 251);
    database.write(garbage);
    database.close();

    ClientStart keepingErrors;
    keepingErrors.keepErrors = true;
    client = startClientProcess(home, keepingErrors);
    QVERIFY(client->waitForStarted());
    home.deliver(3, kSpammer, QStringLiteral("광고"), QStringLiteral("after"));
    home.deliver(1, QStringLiteral("a@b.example"), QStringLiteral("안부"),
                 QStringLiteral("after-normal"));
    const QStringList spamFolder{home.folder(kSpamFolder)};
    const auto judged = [&] {
        auto where = home.messageLocations();
        for (int n = 1; n <= 3; ++n)
            if (where[messageId(QStringLiteral("after"), n)] != spamFolder) return false;
        return home.checkedCount() == 4;
    };
    QTRY_VERIFY_WITH_TIMEOUT(judged(), kWaitMs);
    client->terminate();
    QVERIFY(client->waitForFinished(kWaitMs));
    const QString errors = QString::fromLocal8Bit(client->readAllStandardError());
    QCOMPARE(client->exitCode(), 0);

    auto where = home.messageLocations();
    QCOMPARE(where[messageId(QStringLiteral("after-normal"), 1)], QStringList{home.inbox()});
    // The mail of before is where it was, in the files.
    for (int n = 1; n <= 2; ++n)
        QCOMPARE(where[messageId(QStringLiteral("before"), n)], spamFolder);
    QVERIFY2(errors.contains(QStringLiteral("메일 프로필이 손상되었습니다")), qPrintable(errors));
    const QStringList kept = QDir(home.path() + QStringLiteral("/mail"))
                                 .entryList({QStringLiteral("profile.db.damaged-*")}, QDir::Files);
    QVERIFY2(kept.size() == 1, qPrintable(errors));
    QVERIFY2(errors.contains(kept.first()), qPrintable(errors));
}

QTEST_MAIN(DamagedProfileTest)
#include "e2e_damaged_profile_qtest.moc"
