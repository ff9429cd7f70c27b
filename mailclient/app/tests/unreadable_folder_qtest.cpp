// A folder's reading fails. The Inbox's cur/ cannot be read for a while
// (here: replaced by a file, as root reads past permission bits): the client
// tells the user once, keeps the rows of the message list, and once cur/ is
// back every mail has the EntryID and the checked mark it had, and none
// reaches the add-in again as new mail; once while the client runs, once
// from its start. The profile cannot be written for a while (another
// program holds its database's write lock): the window answers at once, the
// message list read again keeps its rows, mail delivered meanwhile is
// recorded, listed and announced once the lock is let go, and a hold that
// lasts is told once.
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/message_list.h"
#include "mailclient/model/application.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/database_lock.h"
#include "test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

using mailclient::app::testing::countOf;
using mailclient::app::testing::TestHome;
using mailclient::app::testing::waitForLogLine;
using testsupport::DatabaseLock;
namespace store = mailclient::store;

class UnreadableFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whileTheClientRuns();
    void fromTheClientsStart();
    void whileTheProfileCannotBeWritten();
};

namespace {

const QString kUnreadable = QStringLiteral("메일 폴더를 읽지 못했습니다");
const QString kReadAgain = QStringLiteral("메일 폴더를 다시 읽을 수 있습니다");
const QString kHeldByAnother =
    QStringLiteral("다른 프로그램이 메일 프로필 데이터베이스를 쓰고 있습니다");
constexpr int kMails = 3;
constexpr int kWaitMs = 30000;
// Far below the database's busy wait (10 s), far above a listing's time.
constexpr qint64 kAnswerMs = 3000;

using Marks = std::map<std::string, std::string>;  // EntryID -> checked mark

store::FolderInfo inboxOf(store::Profile& profile) {
    for (const store::FolderInfo& folder : profile.subFolders(profile.stores().at(0).entryId))
        if (folder.name == store::kInboxName) return folder;
    throw std::runtime_error("no Inbox");
}

// The Inbox's mail and the checked mark of each, as the profile lists them.
Marks marksOf(const TestHome& home) {
    store::Profile profile(home.profilePath().toStdString());
    Marks marks;
    for (const store::MessageInfo& m : profile.messages(inboxOf(profile).entryId))
        marks[m.entryId] = profile.mileage(m.entryId);
    return marks;
}

// Checked mail in the Inbox: two read ones in cur/, an unread one in new/.
Marks putCheckedMail(const TestHome& home) {
    {
        store::Profile profile(home.profilePath().toStdString());
        const std::string inbox = inboxOf(profile).entryId;
        for (int n = 1; n <= kMails; ++n) {
            const std::string mail =
                "From: Kim <kim@example.com>\nTo: me@example.org\n"
                "Subject: checked " +
                std::to_string(n) + "\nMessage-ID: <u" + std::to_string(n) +
                "@example.com>\n\nHello.\n";
            profile.setMileage(profile.addMessage(inbox, mail, n != kMails).entryId, "PL");
        }
    }
    return marksOf(home);
}

// The Inbox's cur/ replaced by a file while it lives, or until given back.
class UnreadableCur {
public:
    explicit UnreadableCur(const TestHome& home)
        : cur_(home.profilePath() + QStringLiteral("/%1/%2/cur")
                                        .arg(QString::fromUtf8(store::kDefaultStoreName),
                                             QString::fromUtf8(store::kInboxName))),
          aside_(cur_ + QStringLiteral(".aside")) {
        taken_ = QDir().rename(cur_, aside_) && QFile(cur_).open(QIODevice::WriteOnly);
    }
    ~UnreadableCur() { giveBack(); }
    bool taken() const { return taken_; }
    bool giveBack() {
        if (!taken_) return true;
        taken_ = !(QFile::remove(cur_) && QDir().rename(aside_, cur_));
        return !taken_;
    }

private:
    QString cur_, aside_;
    bool taken_ = false;
};

// The longest the event loop went without turning while this lives: how
// long the window did not answer.
class EventLoopPauses {
public:
    EventLoopPauses() {
        since_.start();
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        tick_.start(20);
    }
    qint64 longest() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

struct RunningClient {
    explicit RunningClient(const TestHome& home) {
        mailclient::app::ClientOptions options;
        options.home = home.path();
        program = std::make_unique<mailclient::app::ClientProgram>(options, /*windows=*/true);
    }
    bool start(const TestHome& home) {
        QSignalSpy started(program.get(), &mailclient::app::ClientProgram::started);
        return program->start() && started.wait(kWaitMs) &&
               waitForLogLine(home, QStringLiteral("OnStartupComplete"), kWaitMs);
    }
    mailclient::app::MessageList* list() const { return program->windows().front()->messageList(); }
    QString status() const {
        QStatusBar* bar = program->windows().front()->statusBar();
        return bar->currentMessage() + bar->toolTip();
    }
    void rescan() { program->application()->session().rescanWatchedFolders(); }
    std::unique_ptr<mailclient::app::ClientProgram> program;
};

// Once the folder was read again: none of its mail reached the add-in as
// new, no box came beyond the one expected, and after the quit every mail
// has the EntryID and the checked mark it had.
void expectNothingLost(const TestHome& home, RunningClient& client,
                       const gui::ScriptedMessageBoxes& boxes, const Marks& before) {
    QCOMPARE(countOf(home.log(), QStringLiteral("ItemAdd")), 0);
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(QLatin1Char('\n'))));
    client.program->shutdown();
    QCOMPARE(marksOf(home), before);
}

}  // namespace

void UnreadableFolderTest::whileTheClientRuns() {
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    const Marks before = putCheckedMail(home);
    QCOMPARE(int(before.size()), kMails);
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbOK, kUnreadable);
    RunningClient client(home);
    QVERIFY(client.start(home));
    QTRY_COMPARE_WITH_TIMEOUT(client.list()->topLevelItemCount(), kMails, kWaitMs);

    UnreadableCur cur(home);
    QVERIFY(cur.taken());
    client.rescan();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), std::size_t(1), kWaitMs);
    // The list read again keeps its rows.
    client.list()->reload();
    QCOMPARE(client.list()->topLevelItemCount(), kMails);

    QVERIFY(cur.giveBack());
    client.rescan();
    QTRY_VERIFY2_WITH_TIMEOUT(client.status().contains(kReadAgain), qPrintable(client.status()),
                              kWaitMs);
    QCOMPARE(client.list()->topLevelItemCount(), kMails);
    expectNothingLost(home, client, boxes, before);
}

void UnreadableFolderTest::fromTheClientsStart() {
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    const Marks before = putCheckedMail(home);
    UnreadableCur cur(home);
    QVERIFY(cur.taken());
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbOK, kUnreadable);
    RunningClient client(home);
    QVERIFY(client.start(home));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), std::size_t(1), kWaitMs);
    const QString told = boxes.shown().front().prompt;
    QVERIFY2(told.contains(QString::fromUtf8(store::kInboxName)), qPrintable(told));

    // Read once it can be: its mail listed, none of it new.
    QVERIFY(cur.giveBack());
    client.rescan();
    QTRY_COMPARE_WITH_TIMEOUT(client.list()->topLevelItemCount(), kMails, kWaitMs);
    QVERIFY2(client.status().contains(kReadAgain), qPrintable(client.status()));
    expectNothingLost(home, client, boxes, before);
}

void UnreadableFolderTest::whileTheProfileCannotBeWritten() {
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    const Marks before = putCheckedMail(home);
    gui::ScriptedMessageBoxes boxes;
    RunningClient client(home);
    QVERIFY(client.start(home));
    QTRY_COMPARE_WITH_TIMEOUT(client.list()->topLevelItemCount(), kMails, kWaitMs);
    const std::string inbox = client.list()->folder()->entryId();
    const auto reload = [&] {
        client.program->application()->session().touch(inbox);  // read again, not from memory
        QElapsedTimer took;
        took.start();
        client.list()->reload();
        return took.elapsed();
    };

    {
        // Another connection holds the database's write lock, as the profile
        // tool does while it records mail it imports. The window answers at
        // once, never after the database's busy wait of 10 s: the folder as
        // the profile records it is only read, and mail delivered meanwhile,
        // which must be recorded, is left for later.
        DatabaseLock lock(home.profilePath() + QStringLiteral("/profile.db"));
        QVERIFY(lock.held());
        EventLoopPauses pauses;
        QCOMPARE_LT(reload(), kAnswerMs);
        QCOMPARE(client.list()->topLevelItemCount(), kMails);
        home.deliverToInbox(QStringLiteral("while held"));
        QCOMPARE_LT(reload(), kAnswerMs);
        QCOMPARE(client.list()->topLevelItemCount(), kMails);
        // The mail watch, told of the delivery, tries meanwhile.
        client.rescan();
        QTest::qWait(2000);
        QCOMPARE_LT(pauses.longest(), kAnswerMs);
    }

    // Recorded once the lock is let go: listed and announced once, and no
    // box came for a moment's hold.
    QTRY_COMPARE_WITH_TIMEOUT(client.list()->topLevelItemCount(), kMails + 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(home.log(), QStringLiteral("ItemAdd")), 1, kWaitMs);
    QVERIFY(boxes.shown().empty());

    {
        // Held longer than a listing used to wait: the user is told why the
        // new mail waits, and the window answers all along.
        boxes.expect(gui::vbOK, kHeldByAnother);
        DatabaseLock lock(home.profilePath() + QStringLiteral("/profile.db"));
        QVERIFY(lock.held());
        EventLoopPauses pauses;
        home.deliverToInbox(QStringLiteral("while held long"));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), std::size_t(1), kWaitMs);
        QCOMPARE_LT(pauses.longest(), kAnswerMs);
        QCOMPARE(client.list()->topLevelItemCount(), kMails + 1);
    }
    client.rescan();  // not waiting for the next retry (the first phase did)
    QTRY_COMPARE_WITH_TIMEOUT(client.list()->topLevelItemCount(), kMails + 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(home.log(), QStringLiteral("ItemAdd")), 2, kWaitMs);
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(QLatin1Char('\n'))));

    // Each new mail was announced and recorded once; the mail that was there
    // keeps its EntryID and mark.
    client.program->shutdown();
    QCOMPARE(countOf(home.log(), QStringLiteral("ItemAdd")), 2);
    Marks after = marksOf(home);
    QCOMPARE(int(after.size()), kMails + 2);
    for (const auto& [id, mark] : before) {
        QCOMPARE(after[id], mark);
        after.erase(id);
    }
    for (const auto& [id, mark] : after) QCOMPARE(mark, std::string());
}

QTEST_MAIN(UnreadableFolderTest)
#include "unreadable_folder_qtest.moc"
