// The watched-folders page: the picker's folder is added unless it is no
// mail folder or a spam folder; fifteen rows are the limit; OK rewrites the
// table and "folder.lst", adds the Inboxes back and binds the new-item events
// at once, so that the next mail into a newly watched folder is queued for
// the check and mail into an unticked one is not.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/system_text_file.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/settings/inspector_folder_form.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::InspectorFolderForm;
using namespace settingstest;

namespace {

// Prompt the picker flow shows when a picked folder is refused (a contacts folder or a spam folder
// in the tests).
const QString kNotWatchable = QStringLiteral("감시할 수 없는 편지함 입니다.");
// Prompt shown when Insert is pressed with the list already full.
const QString kNoMore = QStringLiteral("더 이상 감시 폴더를 추가하실 수 없습니다.");

QTreeWidget* folderList(QWidget* page) {
    return control<QTreeWidget>(page, "FolderList");
}

// "path:1" per row (1 ticked), in order.
QStringList rows(QWidget* page) {
    // One entry per top-level row. The path comes from column 0 and the tick from its check state.
    QStringList shown;
    QTreeWidget* list = folderList(page);
    for (int n = 0; n < list->topLevelItemCount(); ++n)
        shown << list->topLevelItem(n)->text(0) +
                     (list->topLevelItem(n)->checkState(0) == Qt::Checked ? ":1" : ":0");
    return shown;
}

// "path:1" per table record, in order.
QStringList table() {
    // Reads the engine table only up to InspectFolderCount. Any Watched value other than vb::False
    // is written as ":1".
    QStringList records;
    for (int n = 0; n < engine::InspectFolderCount; ++n)
        records << engine::InspectFolderEntry[n].Path +
                       (engine::InspectFolderEntry[n].Watched != vb::False ? ":1" : ":0");
    return records;
}

}  // namespace

// Each test starts from a fresh profile, a "업무" subfolder under the Inbox and a one-row table
// holding the ticked Inbox. The message boxes and folder picks are scripted, and cleanup() fails
// the test on any unmet or unexpected one.
class InspectorFolderFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<formtest::FormProfile> profile;
    // Answers each expected prompt in order and records what was shown. Its failures are checked
    // in cleanup().
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    // Returns the queued folders, paths or cancels in order and counts how often it was opened.
    std::unique_ptr<mailclient::model::ScriptedFolderPicker> picker;
    // Owned here and also published through host::MainAddIn for as long as it lives.
    std::unique_ptr<host::PelorinMain> addIn;
    // folder.lst is written into this directory, which is deleted when the test object is
    // destroyed.
    QTemporaryDir files;
    engine::FolderPtr work;  // "받은 편지함\업무\"
    QString inboxPath, workPath;

    InspectorFolderForm* open() {
        return static_cast<InspectorFolderForm*>(
            settings::LoadPage(QStringLiteral("M_Option_Inspector")));
    }
    void pressOK(InspectorFolderForm* page) {
        // The page is released only once events run, so the Loaded and table checks that follow
        // see it gone.
        page->cmdOK_Click();
        letClosedPagesGo();
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        profile = std::make_unique<formtest::FormProfile>();
        // The Inbox and Deleted Items must be set before GetRootFolder, which derives the root
        // from the Inbox.
        engine::InboxFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
        engine::DeletedItemsFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderDeletedItems);
        engine::RootFolder = engine::GetRootFolder(engine::InboxFolder);
        engine::Option_Folder_Manage = 0;
        // The spam folders must exist before the tests that offer one to the picker.
        engine::InitSpamFolders();
        work = engine::GetOrAddFolder(engine::InboxFolder->Folders(), QStringLiteral("업무"));
        inboxPath = engine::GetFolderPath(engine::InboxFolder);
        workPath = engine::GetFolderPath(work);
        // Points the list file into the temporary directory so OK never writes folder.lst
        // elsewhere.
        engine::InspectFileListPath = files.filePath(QStringLiteral("folder.lst"));
        engine::InspectFolderCount = 0;
        // Called after the count is reset, so the table holds exactly the ticked Inbox that every
        // page opens with.
        engine::AddInboxesToInspectFolders();
        engine::Option_Filter_Use = vb::True;
        // Filtering and the new-mail watch are both on, so a delivery into a bound folder reaches
        // the queue.
        engine::NewMailWatch = vb::True;
        // The queue stays as the events filled it: no tick drains it.
        MainForm::instance().FilterTimer->setInterval(3600 * 1000);
        addIn = std::make_unique<host::PelorinMain>();
        // Published before InitInspectorFolder runs, while the table holds only the Inbox.
        host::MainAddIn = addIn.get();
        addIn->InitInspectorFolder();
        boxes = std::make_unique<gui::ScriptedMessageBoxes>();
        picker = std::make_unique<mailclient::model::ScriptedFolderPicker>();
    }
    void cleanup() {
        gui::UnloadAllForms();
        letClosedPagesGo();
        // Checked only after the forms are gone, so a box raised while a page closes is still
        // matched against the script.
        QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join(u'\n')));
        QVERIFY2(picker->failures().isEmpty(), qPrintable(picker->failures().join(u'\n')));
        host::ClearMailQueue();
        picker.reset();
        boxes.reset();
        // The global is cleared before the add-in it points to is destroyed.
        host::MainAddIn = nullptr;
        addIn.reset();
        work.reset();
        // Every global folder handle is released before the profile that owns the folders goes.
        for (engine::FolderPtr* f :
             {&engine::DefaultSpamFolder, &engine::AdvSpamFolder, &engine::AdultSpamFolder,
              &engine::VirusSpamFolder, &engine::InboxFolder, &engine::DeletedItemsFolder,
              &engine::RootFolder})
            f->reset();
        engine::InspectFolderCount = 0;
        profile.reset();
    }

    void opensWithTheTableAndAddsOnlyMailFoldersThatAreNoSpamFolder() {
        InspectorFolderForm* page = open();
        page->show();
        QCOMPARE(page->windowTitle(), QStringLiteral("감시폴더"));
        // The page opens with the table's single row, the ticked Inbox.
        QCOMPARE(rows(page), QStringList{inboxPath + ":1"});
        // The contacts folder and the spam folder are refused, each time
        // reopening the picker; the third pick is taken.
        picker->expectFolderPath(QStringLiteral("연락처"));
        picker->expectFolder(engine::DefaultSpamFolder);
        picker->expectFolder(work);
        boxes->expect(gui::vbOK, kNotWatchable);
        boxes->expect(gui::vbOK, kNotWatchable);
        // A single press keeps reopening the picker after each refusal until a pick is taken:
        // three picks and two refusal boxes.
        press(page, "cmdInsert");
        QCOMPARE(picker->picks(), 3);
        QCOMPARE(boxes->shown().size(), size_t(2));
        // The refusal box has no title and the plain OK style.
        QCOMPARE(boxes->shown()[0].title, QString());
        QCOMPARE(boxes->shown()[0].style, int(gui::vbOKOnly));
        QCOMPARE(rows(page), (QStringList{inboxPath + ":1", workPath + ":1"}));
        // A cancelled pick adds nothing and says nothing.
        picker->expectCancel();
        press(page, "cmdInsert");
        QCOMPARE(folderList(page)->topLevelItemCount(), 2);
        testsupport::GrabPicture(page, QStringLiteral("settings_inspector_folder_form"));
    }

    void fifteenRowsAreTheLimitUntilOneIsRemoved() {
        InspectorFolderForm* page = open();
        // Fourteen inserts plus the Inbox row make fifteen. The same folder is accepted again each
        // time.
        for (int n = 0; n < 14; ++n) {
            picker->expectFolder(work);
            press(page, "cmdInsert");
        }
        QCOMPARE(folderList(page)->topLevelItemCount(), 15);
        boxes->expect(gui::vbOK, kNoMore);
        // At the limit the picker is not opened at all (the pick count stays 14); only the
        // information box appears.
        press(page, "cmdInsert");
        QCOMPARE(picker->picks(), 14);
        QCOMPARE(boxes->shown().back().title, QStringLiteral("펠로린"));
        QCOMPARE(boxes->shown().back().style, int(gui::vbInformation));
        // Removing the highlighted rows (ticks play no part).
        QTreeWidget* list = folderList(page);
        // Rows 3 and 14 are selected; row 5 is only unticked. Delete removes the two selected
        // rows, so 15 becomes 13.
        list->topLevelItem(3)->setSelected(true);
        list->topLevelItem(14)->setSelected(true);
        list->topLevelItem(5)->setCheckState(0, Qt::Unchecked);
        press(page, "cmdDelete");
        QCOMPARE(list->topLevelItemCount(), 13);
        picker->expectFolder(work);
        // Below the limit, Insert opens the picker again.
        press(page, "cmdInsert");
        QCOMPARE(list->topLevelItemCount(), 14);
    }

    void okRewritesTheListFileAndRebindsTheWatchAtOnce() {
        QCOMPARE(host::QueuedMailCount(), 0);
        InspectorFolderForm* page = open();
        picker->expectFolder(work);
        press(page, "cmdInsert");
        // Unticks the Inbox row so OK stores it as not watched.
        folderList(page)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // Both records' LastCheck must be at or after this time, one second before OK, so OK
        // stamps every record it writes.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        pressOK(page);
        QCOMPARE(table(), (QStringList{inboxPath + ":0", workPath + ":1"}));
        QCOMPARE(engine::InspectFolderEntry[1].EntryID, work->EntryID());
        QVERIFY(engine::InspectFolderEntry[0].LastCheck >= before);
        QVERIFY(engine::InspectFolderEntry[1].LastCheck >= before);
        const QString written = engine::ReadSystemTextLines(engine::InspectFileListPath)
                                    .value_or(QStringList())
                                    .join(u'|');
        QVERIFY2(written.contains(workPath), qPrintable(written));
        // folderItems takes 1-based table positions here. Position 1, the unticked Inbox, is
        // unbound; position 2, the work folder, is bound.
        QVERIFY(!addIn->folderItems(1));
        QVERIFY(addIn->folderItems(2));

        // The next mail into the newly watched folder is queued; into the
        // unticked Inbox it is not.
        profile->deliver(formtest::FormProfile::message("to the inbox"));
        profile->deliver(formtest::FormProfile::message("to the work folder"), work);
        // Waits until the work folder's mail is queued.
        QTRY_COMPARE(host::QueuedMailCount(), 1);
        // Waits further so that a late queueing of the Inbox mail would still raise the count
        // above 1.
        QTest::qWait(300);
        QCOMPARE(host::QueuedMailCount(), 1);

        // Opened again, the page shows what was stored.
        QCOMPARE(rows(open()), (QStringList{inboxPath + ":0", workPath + ":1"}));
    }

    void removingEveryRowStillWatchesTheInbox() {
        InspectorFolderForm* page = open();
        folderList(page)->selectAll();
        press(page, "cmdDelete");
        // Every row is removed, including the Inbox.
        QCOMPARE(folderList(page)->topLevelItemCount(), 0);
        pressOK(page);
        // OK puts the Inbox back, ticked, even though the list was empty.
        QCOMPARE(table(), QStringList{inboxPath + ":1"});
        QVERIFY(addIn->folderItems(1));
    }

    void cancelLeavesTheTableAndATreeSwitchStoresLikeOK() {
        InspectorFolderForm* page = open();
        picker->expectFolder(work);
        press(page, "cmdInsert");
        page->cmdCancel_Click();
        letClosedPagesGo();
        // Cancel leaves the table as init() built it, and the work folder stays unbound.
        QCOMPARE(table(), QStringList{inboxPath + ":1"});
        QVERIFY(!addIn->folderItems(2));

        page = open();
        page->show();
        picker->expectFolder(work);
        press(page, "cmdInsert");
        // The tree switch stores the added row and binds it, as OK would.
        clickNode(page, QStringLiteral("M_Option"));
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<InspectorFolderForm>());
        QVERIFY(gui::Loaded<settings::OptionForm>());
        QCOMPARE(table(), (QStringList{inboxPath + ":1", workPath + ":1"}));
        QVERIFY(addIn->folderItems(2));
    }

    void keyboardTicksAndRemovesRows() {
        InspectorFolderForm* page = open();
        picker->expectFolder(work);
        press(page, "cmdInsert");
        page->show();
        // Key events need the page to be the active window.
        QVERIFY(QTest::qWaitForWindowActive(page));
        QTreeWidget* list = folderList(page);
        control<QWidget>(page, "MenuTree")->setFocus();
        // One Tab from the tree lands on the folder list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        list->setCurrentItem(list->topLevelItem(1));
        // Space toggles the current row's tick, so the ticked work row becomes unchecked.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QTest::keyClick(list, Qt::Key_Tab);
        // Two Tabs from the list reach the Delete button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdDelete"));
        // Delete removes the current work row even though it is unticked, leaving only the Inbox.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(rows(page), QStringList{inboxPath + ":1"});
    }
};

QTEST_MAIN(InspectorFolderFormTest)
#include "inspector_folder_form_qtest.moc"
