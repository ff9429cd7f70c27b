// The add-in in the mail-client program while its surroundings fail: the
// spam folder removed by another program, the profile database locked by
// another process for longer than the client waits for it, the disk nearly
// full, and the client killed at random moments while it judges spam. In the
// end every spam mail is judged and in the spam folder, none lost, none left
// marked in the Inbox; after every kill each mail is either unjudged in the
// Inbox or judged and marked in the spam folder, and the spammer entry's hit
// counter on disk is at most one batch of verdicts behind. Verdicts that keep
// failing (the spam folder's disk full) are told to the user once, with the
// cause, and again only after a verdict has reached its mail.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <memory>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/hit_count_saves.h"
#include "PelorinOutlook/engine/unjudged_mail_notice.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "e2e_home.h"
#include "mailclient/model/store/profile.h"
#include "platform/testing/database_lock.h"
#include "platform/testing/small_file_system.h"

using namespace e2e;
using testsupport::DatabaseLock;
using testsupport::fillUp;
using testsupport::SmallFileSystem;
namespace store = mailclient::store;

namespace {

constexpr int kWaitMs = 120000;

void killClient(QProcess& client) {
    ::kill(pid_t(client.processId()), SIGKILL);
    client.waitForFinished(kWaitMs);
}

// The spam folder is made at the add-in's start-up.
bool spamFolderMade(const Home& home) {
    return QDir(home.folder(kSpamFolder) + QStringLiteral("/cur")).exists();
}

// Every mail of the prefix (1..count) lies in the spam folder alone, and no
// mail at all is left in the Inbox.
bool allJudgedAsSpam(const Home& home, const QString& prefix, int count) {
    const auto where = home.messageLocations();
    for (int n = 1; n <= count; ++n) {
        auto it = where.find(messageId(prefix, n));
        if (it == where.end() || it->second != QStringList{home.folder(kSpamFolder)}) return false;
    }
    for (const auto& [id, folders] : where)
        if (folders.contains(home.inbox())) return false;
    return true;
}

// The mails not in the spam folder alone and where they lie, for a
// failure's message.
QString locations(const Home& home) {
    QStringList lines;
    for (const auto& [id, folders] : home.messageLocations())
        if (folders != QStringList{home.folder(kSpamFolder)})
            lines << id + QStringLiteral(" ") + QFileInfo(folders.join(u',')).fileName();
    return lines.join(QLatin1Char('\n'));
}

// The profile as the next start of the client finds it (moves a killed
// client left half done are finished on opening), with the client stopped.
struct ProfileState {
    int unjudgedInInbox = 0;
    int judgedInSpamFolder = 0;
    QStringList faults;
};

ProfileState readProfile(const Home& home) {
    ProfileState state;
    store::Profile profile((home.path() + QStringLiteral("/mail")).toStdString());
    const store::FolderInfo top = profile.stores().at(0);
    for (const store::FolderInfo& folder : profile.subFolders(top.entryId)) {
        const bool inbox = folder.name == store::kInboxName;
        const bool spam = QString::fromStdString(folder.name) == kSpamFolder;
        if (!inbox && !spam) continue;
        for (const store::MessageInfo& m : profile.messages(folder.entryId)) {
            const bool marked = profile.mileage(m.entryId) == engine::kCheckedMileage;
            const auto reason = profile.findUserProperty(m.entryId, engine::kFilterProperty);
            const QString file = QString::fromStdString(m.path.string());
            if (inbox && !marked && !m.seen && !reason) {
                ++state.unjudgedInInbox;
            } else if (spam && marked && m.seen && reason && !reason->value.empty()) {
                ++state.judgedInSpamFolder;
            } else {
                state.faults << QStringLiteral("%1 marked %2 read %3 reason %4")
                                    .arg(file)
                                    .arg(marked)
                                    .arg(m.seen)
                                    .arg(reason ? QString::fromStdString(reason->value)
                                                : QStringLiteral("-"));
            }
        }
    }
    return state;
}

// How many times the client's standard error has told that new mail stays
// unjudged (a box answered by itself, as there is no display), and the
// boxes' texts.
class UnjudgedNotices {
public:
    explicit UnjudgedNotices(QProcess& client) : client_(client) {}
    int count() {
        errors_ += QString::fromUtf8(client_.readAllStandardError());
        return int(errors_.count(engine::UnjudgedMailText(QString()).split(vb::vbCrLf).first()));
    }
    bool told(const QString& cause) {
        count();
        return errors_.contains(engine::UnjudgedMailText(cause));
    }
    const QString& errors() const { return errors_; }

private:
    QProcess& client_;
    QString errors_;
};

// A spam mail as the delivery script writes it.
QByteArray spamMail(const QString& prefix, int n) {
    const QString subject = QStringLiteral("광고 %1").arg(n);
    return "From: " + kSpammer.toUtf8() + "\nTo: me@pelorin.example\nSubject: =?UTF-8?B?" +
           subject.toUtf8().toBase64() + "?=\nMessage-ID: " + messageId(prefix, n).toUtf8() +
           "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n\nSpam.\n";
}

// Spam mails written beside the Inbox (on its file system) while there is
// room, to arrive later all at once.
class StagedMail {
public:
    StagedMail(const Home& home, const QString& prefix, int count)
        : staging_(home.path() + QStringLiteral("/staging-") + prefix),
          inboxNew_(home.inbox() + QStringLiteral("/new")) {
        QDir().mkpath(staging_);
        for (int n = 1; n <= count; ++n) {
            const QString name = QStringLiteral("%1.%2.e2e").arg(n).arg(prefix);
            QFile mail(staging_ + u'/' + name);
            if (mail.open(QIODevice::WriteOnly) && mail.write(spamMail(prefix, n)) > 0)
                names_ << name;
        }
    }
    int count() const { return int(names_.size()); }
    // Renames every mail into the Inbox's new/ (a rename needs no room), as
    // fast as it can or with a pause after each.
    bool arrive(int pauseMs = 0) {
        for (const QString& name : names_) {
            if (!QFile::rename(staging_ + u'/' + name, inboxNew_ + u'/' + name)) return false;
            if (pauseMs > 0) QTest::qWait(pauseMs);
        }
        return true;
    }

private:
    QString staging_;
    QString inboxNew_;
    QStringList names_;
};

}  // namespace

class VerdictFailuresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spamArrivingAfterTheSpamFolderWasRemovedGoesIntoANewOne();
    void mailArrivingWhileTheDatabaseIsLockedIsJudgedOnceItIsFree();
    void spamArrivingOnANearlyFullDiskIsJudgedOnceThereIsRoom();
    void killsWhileJudgingLeaveEveryMailUnjudgedOrMarkedAndCountsAtMostABatchBehind();
    void verdictsThatKeepFailingAreToldOnceUntilOneSucceeds();
};

void VerdictFailuresTest::spamArrivingAfterTheSpamFolderWasRemovedGoesIntoANewOne() {
    Home home;
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(spamFolderMade(home), kWaitMs);

    for (const QString prefix : {QStringLiteral("gone-a"), QStringLiteral("gone-b")}) {
        // Another program removes the folder and everything in it.
        QVERIFY(QDir(home.folder(kSpamFolder)).removeRecursively());
        home.deliver(6, kSpammer, QStringLiteral("광고"), prefix);
        QVERIFY2(QTest::qWaitFor([&] { return allJudgedAsSpam(home, prefix, 6); }, kWaitMs),
                 qPrintable(locations(home)));
    }
    QVERIFY(stopClientProcess(*client));
    const ProfileState state = readProfile(home);
    QVERIFY2(state.faults.isEmpty(), qPrintable(state.faults.join(QLatin1Char('\n'))));
    QCOMPARE(state.judgedInSpamFolder, 6);  // the first six went with the removed folder
    QCOMPARE(state.unjudgedInInbox, 0);
}

void VerdictFailuresTest::mailArrivingWhileTheDatabaseIsLockedIsJudgedOnceItIsFree() {
    Home home;
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(spamFolderMade(home), kWaitMs);

    // Another process holds the database locked for 15 s, longer than the
    // client waits for it (10 s for a mark or a move, a moment for a folder's
    // reading), while a burst of spam arrives at the client idle after its
    // start-up: its reading of the Inbox fails.
    QTest::qWait(3000);
    StagedMail burst(home, QStringLiteral("burst"), 12);
    QCOMPARE(burst.count(), 12);
    {
        DatabaseLock lock(home.profileDatabase());
        QVERIFY(lock.held());
        QVERIFY(burst.arrive());
        QTest::qWait(15000);
    }
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return allJudgedAsSpam(home, QStringLiteral("burst"), burst.count()); }, kWaitMs),
        qPrintable(locations(home)));
    // Then it locks the database again while the client judges a stream of
    // spam: moves and marks fail in the middle of the run.
    constexpr int kStream = 24;
    std::unique_ptr<QProcess> stream(home.startDelivery(kStream, kSpammer, QStringLiteral("광고"),
                                                        QStringLiteral("stream"), 3.0));
    QTRY_VERIFY_WITH_TIMEOUT(home.checkedCount() > burst.count(), kWaitMs);
    {
        DatabaseLock lock(home.profileDatabase());
        QVERIFY(lock.held());
        QVERIFY(stream->state() == QProcess::NotRunning || stream->waitForFinished(kWaitMs));
        QTest::qWait(12000);
    }

    QVERIFY2(QTest::qWaitFor(
                 [&] { return allJudgedAsSpam(home, QStringLiteral("stream"), kStream); }, kWaitMs),
             qPrintable(locations(home)));
    QVERIFY(stopClientProcess(*client));
    const ProfileState state = readProfile(home);
    QVERIFY2(state.faults.isEmpty(), qPrintable(state.faults.join(QLatin1Char('\n'))));
    QCOMPARE(state.judgedInSpamFolder, kStream + burst.count());
    // Counted once per judged mail, also for mails whose verdict failed first.
    QCOMPARE(home.spammerCountOnDisk(), kStream + burst.count());
}

void VerdictFailuresTest::spamArrivingOnANearlyFullDiskIsJudgedOnceThereIsRoom() {
    SmallFileSystem disk(QStringLiteral("24m"));
    if (!disk.mounted()) QSKIP("needs root to mount a small tmpfs for the full disk");
    Home home(disk.path());
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(spamFolderMade(home), kWaitMs);

    // The mails are written beside the Inbox while there is room; then the
    // disk is filled but for a few pages, and the mails arrive one by one:
    // the database's writes soon fail.
    constexpr int kMails = 120;
    StagedMail mails(home, QStringLiteral("full"), kMails);
    QCOMPARE(mails.count(), kMails);
    const QString filler = disk.path() + QStringLiteral("/filler");
    const qint64 full = fillUp(filler);
    QVERIFY(full > 0);
    QVERIFY(QFile::resize(filler, full - 4 * 4096));
    QVERIFY(mails.arrive(10));
    // The client works on the full disk for a while, then there is room again.
    QTest::qWait(3000);
    QVERIFY(QFile::remove(filler));

    QVERIFY2(QTest::qWaitFor([&] { return allJudgedAsSpam(home, QStringLiteral("full"), kMails); },
                             kWaitMs),
             qPrintable(locations(home)));
    QVERIFY(stopClientProcess(*client));
    const ProfileState state = readProfile(home);
    QVERIFY2(state.faults.isEmpty(), qPrintable(state.faults.join(QLatin1Char('\n'))));
    QCOMPARE(state.judgedInSpamFolder, kMails);
}

void VerdictFailuresTest::
    killsWhileJudgingLeaveEveryMailUnjudgedOrMarkedAndCountsAtMostABatchBehind() {
    Home home;
    constexpr int kRounds = 40;
    constexpr int kMailsPerRound = 80;
    QRandomGenerator random(20261213);
    int delivered = 0;
    int judged = 0;   // mails judged and marked in the spam folder
    int counted = 0;  // the spammer entry's hits on disk
    int killedWhileMailWaited = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Mail delivered while the client is down waits for its start-up
        // scan, which judges mail after mail; the client is killed once it
        // has judged a random number of them, in the middle of the next.
        const QString prefix = QStringLiteral("kill%1").arg(round);
        std::unique_ptr<QProcess> delivery(
            home.startDelivery(kMailsPerRound, kSpammer, QStringLiteral("광고"), prefix, 0, false));
        QVERIFY(delivery->waitForFinished(kWaitMs));
        delivered += kMailsPerRound;
        auto client = startClientProcess(home);
        QVERIFY(client->waitForStarted());
        const int killAt = judged + 1 + int(random.bounded(kMailsPerRound));
        QVERIFY(QTest::qWaitFor([&] { return home.checkedCount() >= killAt; }, kWaitMs));
        killClient(*client);

        const ProfileState state = readProfile(home);
        const QString where = QStringLiteral("round %1: ").arg(round);
        QVERIFY2(state.faults.isEmpty(), qPrintable(where + state.faults.join(u'\n')));
        QCOMPARE(state.unjudgedInInbox + state.judgedInSpamFolder, delivered);
        // Every verdict counts once; a kill loses at most the counts of the
        // verdicts since the last finished write: those not yet written (a
        // write starts after the last of a batch of counts), those of the
        // write under way, and those of the batch of verdicts being counted
        // (they are counted after their mails are marked, all together).
        const int judgedNow = state.judgedInSpamFolder - judged;
        const int countedNow = home.spammerCountOnDisk() - counted;
        const int mostLost = 2 * engine::kHitCountSaveBatch + int(engine::VerdictBatch::kMostKept);
        QVERIFY2(
            countedNow <= judgedNow && countedNow >= judgedNow - mostLost,
            qPrintable(where +
                       QStringLiteral("%1 counted of %2 judged").arg(countedNow).arg(judgedNow)));
        judged += judgedNow;
        counted += countedNow;
        if (state.unjudgedInInbox > 0) ++killedWhileMailWaited;
        qDebug("%s%d judged, %d counted, %d waiting", qPrintable(where), judgedNow, countedNow,
               state.unjudgedInInbox);
    }
    for (const auto& [id, folders] : home.messageLocations())
        QVERIFY2(folders.size() == 1, qPrintable(id));
    QVERIFY2(killedWhileMailWaited > 0, "no kill came while mail waited to be judged");

    // Started once more, the client judges what the kills left, and counts
    // every hit when it quits.
    auto client = startClientProcess(home);
    QVERIFY(client->waitForStarted());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const auto where = home.messageLocations();
                     return int(where.size()) == delivered &&
                            std::all_of(where.begin(), where.end(), [&](const auto& entry) {
                                return entry.second == QStringList{home.folder(kSpamFolder)};
                            });
                 },
                 kWaitMs),
             qPrintable(locations(home)));
    QVERIFY(stopClientProcess(*client));
    const ProfileState state = readProfile(home);
    QVERIFY2(state.faults.isEmpty(), qPrintable(state.faults.join(QLatin1Char('\n'))));
    QCOMPARE(state.judgedInSpamFolder, delivered);
    QCOMPARE(home.spammerCountOnDisk(), counted + delivered - judged);
}

void VerdictFailuresTest::verdictsThatKeepFailingAreToldOnceUntilOneSucceeds() {
    Home home;
    // The spam folder lies on a small file system of its own, which the test
    // fills: the moves into it fail for want of room while the Inbox and the
    // profile database have all they need.
    const QString spam = home.folder(kSpamFolder);
    QVERIFY(QDir().mkpath(spam));
    SmallFileSystem disk(QStringLiteral("1m"), spam);
    if (!disk.mounted()) QSKIP("needs root to mount a small tmpfs for the full spam folder");
    for (const char* sub : {"cur", "new", "tmp"})
        QVERIFY(QDir(spam).mkpath(QString::fromLatin1(sub)));
    ClientStart keepingErrors;
    keepingErrors.keepErrors = true;
    auto client = startClientProcess(home, keepingErrors);
    QVERIFY(client->waitForStarted());
    UnjudgedNotices notices(*client);
    const QString filler = spam + QStringLiteral("/filler");
    const QString cause = QStringLiteral("디스크 공간이 부족합니다.");

    for (int round = 1; round <= 2; ++round) {
        const QString prefix = QStringLiteral("refused%1").arg(round);
        QVERIFY(fillUp(filler) > 0);
        home.deliver(10, kSpammer, QStringLiteral("광고"), prefix);
        // The verdicts fail, and fail again at the first retry: the user is
        // told once why.
        QVERIFY2(QTest::qWaitFor([&] { return notices.count() == round; }, kWaitMs),
                 qPrintable(notices.errors()));
        QVERIFY2(notices.told(cause), qPrintable(notices.errors()));
        // Not again while the retries keep failing.
        QTest::qWait(12000);
        QCOMPARE(notices.count(), round);
        QCOMPARE(home.checkedCount(), 10 * (round - 1));
        // There is room again: the mails are judged at the next retry. After
        // a verdict that succeeded, new failures are told again (next round).
        QVERIFY(QFile::remove(filler));
        QVERIFY2(QTest::qWaitFor([&] { return allJudgedAsSpam(home, prefix, 10); }, kWaitMs),
                 qPrintable(locations(home)));
        QCOMPARE(notices.count(), round);
    }
    QVERIFY(stopClientProcess(*client));
    const ProfileState state = readProfile(home);
    QVERIFY2(state.faults.isEmpty(), qPrintable(state.faults.join(QLatin1Char('\n'))));
    QCOMPARE(state.judgedInSpamFolder, 20);
}

QTEST_MAIN(VerdictFailuresTest)
#include "e2e_verdict_failures_qtest.moc"
