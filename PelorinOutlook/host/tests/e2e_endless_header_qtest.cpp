// A mail whose header never ends delivered into the watched Inbox of the
// mail-client program: a sparse file of 20 GiB without an empty line (or any
// line end after its first lines). Only its header lines within the limit
// are read, so the client's memory stays where it was; the mail is judged on
// them (its sender is on the spammer list), the mails around it are judged
// too, and the client quits when told.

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

class EndlessHeaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aHeaderThatNeverEndsKeepsTheClientsMemoryAndIsJudged();
};

void EndlessHeaderTest::aHeaderThatNeverEndsKeepsTheClientsMemoryAndIsJudged() {
    Home home;
    // A client that reads a mail whole fails within this cap.
    auto client = startCappedClient(home, qint64(3) << 30);
    const qint64 peakBefore = peakAfterMailsBefore(home, *client, kWaitMs);
    QVERIFY2(peakBefore > 0, "the mails before were not judged");

    // Written beside the Inbox and moved in, as a delivery agent does.
    const QString endlessId = QStringLiteral("<endless@e2e.pelorin>");
    const QString staged = home.path() + QStringLiteral("/endless.e2e");
    {
        QFile mail(staged);
        QVERIFY(mail.open(QIODevice::WriteOnly));
        mail.write("From: " + kSpammer.toUtf8() +
                   "\nTo: me@pelorin.example\nSubject: endless\nMessage-ID: " + endlessId.toUtf8() +
                   "\n");
        QVERIFY(mail.resize(qint64(20) << 30));
    }
    QVERIFY(QFile::rename(staged, home.inbox() + QStringLiteral("/new/endless.e2e")));
    home.deliver(3, kSpammer, QStringLiteral("광고"), QStringLiteral("after"));

    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return client->state() != QProcess::Running ||
                            home.allIn(messageIds(QStringLiteral("after"), 3) << endlessId,
                                       kSpamFolder);
                 },
                 kWaitMs),
             "the mail without a header end, or those after it, were not judged");
    QCOMPARE(client->state(), QProcess::Running);
    const qint64 peakAfter = peakResident(client->processId());
    qDebug("peak resident size %lld MiB before the mail, %lld MiB after", peakBefore >> 20,
           peakAfter >> 20);
    QVERIFY2(peakAfter - peakBefore < (qint64(64) << 20),
             qPrintable(QStringLiteral("grew by %1 MiB").arg((peakAfter - peakBefore) >> 20)));
    // The file is as it was: only its header was read, nothing written back.
    const QStringList judged = QDir(home.folder(kSpamFolder) + QStringLiteral("/cur"))
                                   .entryList({QStringLiteral("endless.e2e*")}, QDir::Files);
    QCOMPARE(judged.size(), 1);
    QCOMPARE(QFileInfo(home.folder(kSpamFolder) + QStringLiteral("/cur/") + judged[0]).size(),
             qint64(20) << 30);
    QVERIFY(stopClientProcess(*client));
}

QTEST_MAIN(EndlessHeaderTest)
#include "e2e_endless_header_qtest.moc"
