// The client with windows (offscreen) on the demo mailbox and the test
// add-in: the add-in's toolbar as a real toolbar that follows the explorer
// windows, a button click with the list's selection, changes the add-in makes
// to its buttons shown at once and no polling while idle, the preview, new
// mail in the list, the shut-down order, and pictures of the window.
#include "mailclient/app/client_options.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/folder_tree.h"
#include "mailclient/app/message_list.h"
#include "mailclient/app/message_preview.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "test_home.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace mailclient::app;
using mailclient::app::testing::TestHome;
using mailclient::app::testing::waitForLogLine;

class ExplorerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolbarFollowsWindowsAndShutsDownInOrder();
};

namespace {

QToolBar* testBar(ExplorerWindow* window) {
    return window->toolbars()->toolbar(QStringLiteral("TestBar"));
}

QStringList visibleCaptions(QToolBar* bar) {
    QStringList captions;
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && action->isVisible()) captions << action->text();
    return captions;
}

QList<QAction*> buttonActions(QToolBar* bar) {
    QList<QAction*> actions;
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) actions << action;
    return actions;
}

// Counts the timeouts of repeating timers anywhere in the program: an idle
// client that polls something shows up here.
class RepeatingTimerCounter : public QObject {
public:
    RepeatingTimerCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~RepeatingTimerCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            if (auto* timer = qobject_cast<QTimer*>(watched); timer && !timer->isSingleShot())
                ++count;
        return false;
    }
};

QTreeWidgetItem* rowWithSubject(MessageList* list, const QString& subject) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(MessageList::SubjectColumn) == subject)
            return list->topLevelItem(i);
    return nullptr;
}

}  // namespace

void ExplorerTest::toolbarFollowsWindowsAndShutsDownInOrder() {
    TestHome home(/*demo=*/true);
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));

    ClientOptions options;
    options.home = home.path();
    ClientProgram program(options, /*windows=*/true);
    QSignalSpy started(&program, &ClientProgram::started);
    QVERIFY(program.start());
    QVERIFY(started.wait(10000));
    QCOMPARE(program.windows().size(), std::size_t(1));
    ExplorerWindow* first = program.windows().front();

    // The add-in's bar shows as a toolbar with both buttons, captions and faces.
    QTRY_VERIFY(testBar(first) != nullptr);
    QTRY_COMPARE(visibleCaptions(testBar(first)),
                 QStringList({QStringLiteral("첫째 단추"), QStringLiteral("둘째 단추")}));
    QVERIFY(testBar(first)->isVisible());
    for (QAction* action : testBar(first)->actions())
        if (!action->isSeparator()) QVERIFY(!action->icon().isNull());
    QCOMPARE(testBar(first)->actions().size(), 3);  // the second starts a group

    // The demo Inbox in the list; the preview shows an HTML mail and attachments.
    MessageList* list = first->messageList();
    QVERIFY(list->topLevelItemCount() >= 15);
    QTreeWidgetItem* withPicture =
        rowWithSubject(list, QStringLiteral("주말 등산 사진 보내드려요"));
    QVERIFY(withPicture);
    list->setCurrentItem(withPicture);
    QTRY_VERIFY(first->preview()->attachmentsText().contains(QStringLiteral("북한산.png")));
    QVERIFY(first->preview()->bodyText().contains(QStringLiteral("북한산 등산 사진")));
    QTreeWidgetItem* html = rowWithSubject(list, QStringLiteral("10월 카드 이용대금 명세서"));
    QVERIFY(html);
    list->setCurrentItem(html);
    QVERIFY(first->preview()->bodyText().contains(QStringLiteral("1,234,560원")));
    QVERIFY(!first->preview()->bodyText().contains(QStringLiteral("<b>")));

    // The window picture, with Korean folder names and subjects.
    QVERIFY(first->grab().save(QStringLiteral(SCREENSHOT_PATH)));

    // A second explorer from the menu takes the toolbar over.
    first->newWindowAction()->trigger();
    QCOMPARE(program.windows().size(), std::size_t(2));
    ExplorerWindow* second = program.windows().back();
    QTRY_VERIFY(testBar(second) != nullptr);
    QTRY_VERIFY(testBar(first) == nullptr);
    QVERIFY(waitForLogLine(home, QStringLiteral("Toolbar on 2")));

    // A click reaches the add-in, which sees the list's selection.
    MessageList* secondList = second->messageList();
    QVERIFY(secondList->topLevelItemCount() >= 2);
    secondList->topLevelItem(0)->setSelected(true);
    secondList->topLevelItem(1)->setSelected(true);
    QCOMPARE(second->explorer()->Selection()->Count(), 2);
    QTRY_VERIFY(!visibleCaptions(testBar(second)).isEmpty());
    testBar(second)->actions().first()->trigger();
    QVERIFY(waitForLogLine(home, QStringLiteral("Click 첫째 단추 selection=2")));

    // Closing the toolbar's window moves the toolbar back to the first one.
    second->close();
    QCOMPARE(program.windows().size(), std::size_t(1));
    QVERIFY(waitForLogLine(home, QStringLiteral("Toolbar on 1")));
    QTRY_VERIFY(testBar(first) != nullptr);
    QCOMPARE(program.application()->ActiveExplorer(), first->explorer());

    // The add-in changes its buttons when they are clicked; the toolbar shows
    // each change as the add-in makes it, before any event is processed.
    QToolBar* bar = testBar(first);
    QTRY_VERIFY(bar->isVisible());
    const QList<QAction*> actions = buttonActions(bar);
    QCOMPARE(actions.size(), 2);
    QAction* separator = bar->actions().at(1);
    QVERIFY(separator->isSeparator());
    actions[0]->trigger();
    QCOMPARE(actions[0]->text(), QStringLiteral("첫째 단추 눌림"));
    QCOMPARE(actions[0]->toolTip(), QStringLiteral("첫째 단추 눌림"));
    QVERIFY(!actions[1]->isEnabled());
    QVERIFY(!bar->widgetForAction(actions[1])->isEnabled());
    actions[0]->trigger();
    QCOMPARE(actions[0]->text(), QStringLiteral("첫째 단추"));
    QVERIFY(actions[1]->isEnabled());
    actions[1]->trigger();
    QVERIFY(!actions[1]->isVisible());
    QVERIFY(!separator->isVisible());
    QCOMPARE(visibleCaptions(bar), QStringList({QStringLiteral("첫째 단추")}));
    actions[0]->trigger();
    QCOMPARE(visibleCaptions(bar),
             QStringList({QStringLiteral("첫째 단추 눌림"), QStringLiteral("둘째 단추")}));
    QVERIFY(!actions[1]->isEnabled());
    QCOMPARE(buttonActions(bar), actions);  // changed in place, not laid out again
    QCOMPARE(home.log().filter(QStringLiteral("Click 둘째 단추")).size(), 1);
    // One pass of the event loop lays the toolbar out; its picture shows the change.
    QCoreApplication::processEvents();
    QVERIFY(bar->widgetForAction(actions[1])->isVisible());
    QCOMPARE(qobject_cast<QToolButton*>(bar->widgetForAction(actions[0]))->text(),
             QStringLiteral("첫째 단추 눌림"));
    QVERIFY(bar->grab().save(QStringLiteral(TOOLBAR_SCREENSHOT_PATH)));

    // Nothing polls the bars: no timer of the window and no repeating timer fires while idle.
    QVERIFY(first->findChildren<QTimer*>().isEmpty());
    {
        RepeatingTimerCounter timers;
        QTest::qWait(350);
        QCOMPARE(timers.count, 0);
    }

    // Mail delivered from outside appears in the open Inbox.
    const QString subject = QStringLiteral("새로 도착한 메일");
    QVERIFY(!home.deliverToInbox(subject).isEmpty());
    QVERIFY(waitForLogLine(home, QStringLiteral("ItemAdd ") + subject));
    QTRY_VERIFY(rowWithSubject(list, subject) != nullptr);

    // Closing the last window ends the client in order.
    QSignalSpy finished(&program, &ClientProgram::finished);
    first->close();
    QVERIFY(finished.wait(10000));
    const QStringList log = home.log();
    const int begin = log.indexOf(QStringLiteral("OnBeginShutdown"));
    const int disconnect = log.indexOf(QStringLiteral("OnDisconnection mode=0"));
    QVERIFY2(begin >= 0 && disconnect > begin, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(log.last(), QStringLiteral("Unloaded"));
    QCOMPARE(log.count(QStringLiteral("Startup")), 1);
}

QTEST_MAIN(ExplorerTest)
#include "explorer_qtest.moc"
