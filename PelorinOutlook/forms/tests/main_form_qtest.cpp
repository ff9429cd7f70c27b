// The main form as the tray and the user reach it: the tray menu's items in
// their order, opened by the tray icon's right-button release only, the
// new-mail watch switched off and on from it, the tree pane's 13 nodes, and
// the close box that only hides the form while its timers go on, and the
// contact list it offers.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "mailclient/model/store/vcard.h"
#include "platform/core/window.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

namespace {

// The tray icon's message as the shell delivers it to the form's window.
void trayMessage(MainForm& form, int mouseMessage) {
    // The message number and the first parameter are fixed; only the last argument changes,
    // carrying the mouse message each test picks.
    platform::SendMessage(form.hWnd(), 512, 64, mouseMessage);
}

}  // namespace

// Every test reaches the single form through MainForm::instance(). init switches the new-mail
// watch on, so each test starts with start disabled and stop enabled.
class MainFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { engine::NewMailWatch = vb::True; }
    void cleanup() { gui::UnloadAllForms(); }

    void trayMenuHoldsTheItemsInOrder() {
        QMenu* menu = MainForm::instance().trayMenu();
        QCOMPARE(menu->title(), QStringLiteral("트레이메뉴"));
        QStringList captions;
        // Separators are recorded as "-", so their positions are checked along with the captions.
        for (QAction* action : menu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions,
                 (QStringList{"메일검사하기", "메일검사기록", "-", "온라인필터", "친구/스패머",
                              "환경설정", "-", "새메일 감시실행", "새메일 감시중지"}));
        // With the watch on from init, start is disabled and stop is enabled.
        QVERIFY(!action("cmdStart")->isEnabled());
        QVERIFY(action("cmdStop")->isEnabled());
    }

    void onlyTheRightButtonsReleaseOpensTheMenu() {
        MainForm& form = MainForm::instance();
        // None of these six mouse messages may open the menu; QVERIFY2 puts the failing message
        // number in the report.
        for (int message : {513, 514, 515, 516, 519, 520}) {
            trayMessage(form, message);
            QVERIFY2(!form.trayMenu()->isVisible(), qPrintable(QString::number(message)));
        }
        trayMessage(form, 517);
        // Waits for the menu to appear, then hides it so later tests begin with the menu closed.
        QTRY_VERIFY(form.trayMenu()->isVisible());
        testsupport::GrabPicture(form.trayMenu(), QStringLiteral("main_form_tray_menu"));
        form.trayMenu()->hide();
    }

    void stopAndStartSwitchTheNewMailWatch() {
        MainForm& form = MainForm::instance();
        // Each trigger flips the global and swaps which of the two actions is enabled; starting
        // the watch again returns to the state init set.
        action("cmdStop")->trigger();
        QCOMPARE(engine::NewMailWatch, vb::False);
        QVERIFY(action("cmdStart")->isEnabled());
        QVERIFY(!action("cmdStop")->isEnabled());
        action("cmdStart")->trigger();
        QCOMPARE(engine::NewMailWatch, vb::True);
        QVERIFY(!action("cmdStart")->isEnabled());
        QVERIFY(action("cmdStop")->isEnabled());
        Q_UNUSED(form);
    }

    void treePaneHoldsThirteenNodes() {
        MainForm& form = MainForm::instance();
        const QStringList keys{
            "M_Filter",         "M_Filter_Grade",   "M_Filter_Email", "M_Filter_Private",
            "M_Filter_Special", "M_Filter_Process", "M_Option",       "M_Option_Inspec",
            "M_Option_Spam",    "M_Option_Warn",    "M_Etc",          "M_Etc_Guide",
            "M_Etc_Help"};
        const QStringList texts{"필터설정", "온라인필터", "친구/스패머", "개인필터", "특수필터",
                                "스팸처리", "환경설정",   "감시폴더",    "스팸폴더", "경고메일",
                                "기타",     "시작가이드", "도움말"};
        auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("MenuTree"));
        QVERIFY(tree);
        int n = 0;
        // The iterator visits parents before their children, in tree order. The bound check comes
        // before keys[n] is indexed, so an extra node fails cleanly. Each node must be the same
        // object node() returns for its key, and only top-level nodes are bold.
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++n) {
            QVERIFY(n < keys.size());
            QCOMPARE(*it, form.node(keys[n]));
            QCOMPARE((*it)->text(0), texts[n]);
            QCOMPARE((*it)->font(0).bold(), (*it)->parent() == nullptr);
        }
        // Exactly 13 nodes, no more and no fewer.
        QCOMPARE(n, 13);
        QVERIFY(form.node(QStringLiteral("M_Filter"))->isExpanded());
        form.show();
        testsupport::GrabPicture(&form, QStringLiteral("main_form_tree_pane"));
    }

    // The contact-list member lists the first address of each card of the
    // profile's contact folders (a card without an address adds nothing).
    void contactListHoldsTheContactsAddresses() {
        // A local profile supplies the contact folders this test reads.
        formtest::FormProfile profile;
        auto contacts =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderContacts);
        namespace store = mailclient::store;
        profile.deliver(store::writeVCard({"홍길동", {"hong@example.com", "gd@example.org"}}),
                        contacts);
        // A card with no address, which must add nothing to the list.
        profile.deliver(store::writeVCard({"이름만", {}}), contacts);
        profile.deliver(store::writeVCard({"Kim", {"kim@example.net"}}), contacts);
        QListWidget list;
        MainForm::instance().GetOutlookContactList(&list);
        QStringList shown;
        for (int n = 0; n < list.count(); ++n) shown << list.item(n)->text();
        shown.sort();
        QCOMPARE(shown, (QStringList{"hong@example.com", "kim@example.net"}));
    }

    void closeBoxOnlyHidesAndTheTimersGoOn() {
        MainForm& form = MainForm::instance();
        form.show();
        form.FilterTimer->start();
        // close() returns false because the close is refused; the form is hidden, still exists,
        // and its timer keeps running.
        QVERIFY(!form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(MainForm::exists());
        QVERIFY(form.FilterTimer->isActive());
        form.FilterTimer->stop();
        // Only unload() actually removes the form.
        MainForm::unload();
        QVERIFY(!MainForm::exists());
    }

private:
    // Finds an action by object name among the single form's children; it yields null when no
    // action has that name.
    QAction* action(const char* name) {
        return MainForm::instance().findChild<QAction*>(QLatin1String(name));
    }
};

QTEST_MAIN(MainFormTest)
#include "main_form_qtest.moc"
