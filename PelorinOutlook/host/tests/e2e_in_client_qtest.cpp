// The add-in inside the mail-client program (headless, in this process):
// mail delivered into the Inbox by another process is judged, marked, moved
// or left as the lists and rules say; a burst of 200 mails is judged once
// each with the event loop turning between mails; the shut-down writes the
// user's lists and leaves the online lists byte for byte.
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <set>

#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "mailclient/model/application.h"
#include "mailclient/model/item.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/user_properties.h"
#include "platform/core/registry.h"
#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/gui/message_box_service.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;
// Columns of the check log: name, address, subject, filter, comment.
constexpr int kSubjectColumn = 2;
constexpr int kFilterColumn = 3;

// One row of the check log as it arrived.
struct Verdict {
    QString subject;
    QString filterName;
    QString entryId;
    qint64 tick;  // the event-loop counter when the row arrived
};

}  // namespace

class InClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachMailIsJudgedAsItsListsAndRulesSay();
    void aBurstIsJudgedOnceEachWhileTheEventLoopTurns();
    void moreMailThanTheQueueHoldsIsJudgedWhole();
    void shutdownWritesTheUserListsAndKeepsTheOnlineLists();
    void cleanupTestCase();

private:
    QStringList locations(const QString& prefix, int n) {
        return home->messageLocations()[messageId(prefix, n)];
    }

    std::unique_ptr<Home> home;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::unique_ptr<mailclient::app::ClientProgram> program;
    QTreeWidget* checkLog = nullptr;
    std::vector<Verdict> verdicts;
    qint64 ticks = 0;
    QTimer turning;  // counts turns of the event loop
};

void InClientTest::initTestCase() {
    home = std::make_unique<Home>();
    boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    turning.setInterval(0);
    connect(&turning, &QTimer::timeout, this, [this] { ++ticks; });
    turning.start();

    mailclient::app::ClientOptions options;
    options.home = home->path();
    options.headless = true;
    program = std::make_unique<mailclient::app::ClientProgram>(options, false);
    QVERIFY(program->start());
    QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    QVERIFY(engine::UserEmailList && engine::UserFilterList);
    // Past the one scan after start-up, so that only the queue takes new mail.
    QTRY_VERIFY_WITH_TIMEOUT(
        !MainForm::instance().OldFilterTimer->isActive() && !host::MailQueueBusy(), kWaitMs);
    // Every judged mail reaches the check log, at its top.
    checkLog = gui::Load<forms::FilterResultForm>()->ResultListView();
    connect(checkLog->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first) {
                if (parent.isValid() || first != 0) return;
                QTreeWidgetItem* row = checkLog->topLevelItem(0);
                verdicts.push_back({row->text(kSubjectColumn), row->text(kFilterColumn),
                                    gui::listview::Tag(row), ticks});
            });
}

void InClientTest::eachMailIsJudgedAsItsListsAndRulesSay() {
    // One after the other, so that the log's order is the delivery order.
    home->deliver(1, kSpammer, QStringLiteral("안녕하세요"), QStringLiteral("spammer"));
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size()), 1, kWaitMs);
    home->deliver(1, QStringLiteral("shop@ads.example"), kBlockWord + QStringLiteral(" 오픈"),
                  QStringLiteral("block"));
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size()), 2, kWaitMs);
    home->deliver(1, QStringLiteral("boss@work.example"), kPassWord + QStringLiteral(" 공유"),
                  QStringLiteral("pass"));
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size()), 3, kWaitMs);
    home->deliver(1, QStringLiteral("someone@else.example"), QStringLiteral("점심"),
                  QStringLiteral("normal"));
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size()), 4, kWaitMs);

    // The check log lists them newest first.
    const QStringList newestFirst{QStringLiteral("점심 1"), kPassWord + QStringLiteral(" 공유 1"),
                                  kBlockWord + QStringLiteral(" 오픈 1"),
                                  QStringLiteral("안녕하세요 1")};
    for (int n = 0; n < newestFirst.size(); ++n)
        QCOMPARE(checkLog->topLevelItem(n)->text(kSubjectColumn), newestFirst[n]);

    struct Case {
        const char* prefix;
        QString folder;
        const char* filterPart;  // part of the deciding stage's name; "" for none
    };
    const QString inbox = home->inbox();
    const QString spam = home->folder(kSpamFolder);
    const Case cases[] = {
        {"spammer", spam, "스패머"},
        {"block", spam, "차단"},
        {"pass", inbox, "통과"},
        {"normal", inbox, ""},
    };
    auto nameSpace = program->application()->GetNamespace(QStringLiteral("MAPI"));
    for (const Case& c : cases) {
        const QStringList where = locations(QLatin1String(c.prefix), 1);
        QVERIFY2(where == QStringList{c.folder}, c.prefix);
        const Verdict& v = verdicts[&c - cases];
        QVERIFY2(nameSpace->GetItemFromID(v.entryId)->Mileage() == QLatin1String("PL"), c.prefix);
        QVERIFY2(v.filterName.contains(QString::fromUtf8(c.filterPart)), c.prefix);
    }
    // The entries that decided counted the hit.
    engine::UserEmailList->MoveFirst();
    int spammerHits = -1;
    while (engine::UserEmailList->GetNextData())
        if (engine::UserEmailList->Filter_Email() == kSpammer)
            spammerHits = engine::UserEmailList->Filter_Count();
    QCOMPARE(spammerHits, 1);
    engine::UserFilterList->MoveFirst();
    while (engine::UserFilterList->GetNextData())
        QCOMPARE(engine::UserFilterList->Filter_Count(), 1);
}

void InClientTest::aBurstIsJudgedOnceEachWhileTheEventLoopTurns() {
    const size_t before = verdicts.size();
    std::unique_ptr<QProcess> spam(home->startDelivery(100, kSpammer, QStringLiteral("광고"),
                                                       QStringLiteral("burst-spam"), 1.0));
    std::unique_ptr<QProcess> normal(
        home->startDelivery(100, QStringLiteral("colleague@work.example"), QStringLiteral("업무"),
                            QStringLiteral("burst-normal"), 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(
        spam->state() == QProcess::NotRunning && normal->state() == QProcess::NotRunning, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size() - before), 200, kWaitMs);
    // Nothing more comes: no mail is judged twice.
    QTest::qWait(1500);
    QCOMPARE(int(verdicts.size() - before), 200);

    std::set<QString> subjects;
    for (size_t i = before; i < verdicts.size(); ++i) subjects.insert(verdicts[i].subject);
    QCOMPARE(int(subjects.size()), 200);
    // The event loop ran while the burst was judged: the verdicts are applied
    // in batches, and it runs at the latest between two batches.
    size_t sameTurn = 1;
    for (size_t i = before + 1; i < verdicts.size(); ++i) {
        sameTurn = verdicts[i].tick == verdicts[i - 1].tick ? sameTurn + 1 : 1;
        QVERIFY2(sameTurn <= engine::VerdictBatch::kMostKept, qPrintable(verdicts[i].subject));
    }

    const auto where = home->messageLocations();
    for (int n = 1; n <= 100; ++n) {
        QCOMPARE(where.at(messageId(QStringLiteral("burst-spam"), n)),
                 QStringList{home->folder(kSpamFolder)});
        QCOMPARE(where.at(messageId(QStringLiteral("burst-normal"), n)),
                 QStringList{home->inbox()});
    }
    QCOMPARE(home->checkedCount(), 204);
}

void InClientTest::moreMailThanTheQueueHoldsIsJudgedWhole() {
    // Delivered faster than the filter timer ticks: more than the queue's
    // 999 slots wait at once; the rest is judged once the queue has drained.
    constexpr int kCount = 1100;
    const size_t before = verdicts.size();
    const int checkedBefore = home->checkedCount();
    std::unique_ptr<QProcess> delivery(
        home->startDelivery(kCount, QStringLiteral("many@else.example"), QStringLiteral("대량"),
                            QStringLiteral("flood"), 0, false));
    QVERIFY(delivery->waitForFinished(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(int(verdicts.size() - before), kCount, kWaitMs);
    QTest::qWait(1500);
    QCOMPARE(int(verdicts.size() - before), kCount);
    std::set<QString> subjects;
    for (size_t i = before; i < verdicts.size(); ++i) subjects.insert(verdicts[i].subject);
    QCOMPARE(int(subjects.size()), kCount);
    QCOMPARE(home->checkedCount() - checkedBefore, kCount);
}

void InClientTest::shutdownWritesTheUserListsAndKeepsTheOnlineLists() {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QFile::remove(home->file(QStringLiteral("folder.lst")));
    program->shutdown();
    QVERIFY(program->isShutDown());
    QCOMPARE(home->spammerCountOnDisk(), 101);
    for (const char* name : {"email.dat", "filter.dat", "folder.lst"})
        QVERIFY2(QFileInfo(home->file(QLatin1String(name))).lastModified() >= before, name);
    QVERIFY(QFile(home->file(QStringLiteral("folder.lst"))).size() > 0);
    QFile black(home->file(QStringLiteral("black.dat")));
    QVERIFY(black.open(QIODevice::ReadOnly));
    QCOMPARE(black.readAll(), home->blackBytes);
    QFile online(home->file(QStringLiteral("online.dat")));
    QVERIFY(online.open(QIODevice::ReadOnly));
    QCOMPARE(online.readAll(), home->onlineBytes);
    // The settings were written: a value InitOptions only reads.
    QVERIFY(platform::registry::readDword(platform::HKEY_CURRENT_USER,
                                          "Software\\Pelorin20\\Outlook", "Option_Filter_Use")
                .has_value());
    QCOMPARE(boxes->failures().join('\n'), QString());
}

void InClientTest::cleanupTestCase() {
    turning.stop();
    program.reset();
    boxes.reset();
}

QTEST_MAIN(InClientTest)
#include "e2e_in_client_qtest.moc"
