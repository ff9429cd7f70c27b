// The spam-folder page: it shows the stored choices, OK makes or merges the
// kind folders at once under the chosen parent, the period is stored as
// days, moving the folders under Deleted Items warns, and "지금비우기" empties
// every spam folder behind the progress window only when the user says yes.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/process_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/spam_folder_form.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::SpamFolderForm;
using namespace settingstest;

namespace {

// Message texts are compared exactly, including the "\r\n" line breaks.
const QString kEmptyQuestion =
    QStringLiteral("지운 메일은 다시 복구할 수 없습니다.\r\n지금 스팸함을 비우시겠습니까?");
const QString kDeletedItemsWarning = QStringLiteral(
    "지운 편지함에 스팸편지함을 넣는 경우는 , 지운 편지함을 삭제하면\r\n"
    "스팸편지함도 같이 삭제되므로 주의하세요.");

// Returns −1 for a missing folder, so a missing folder is not mistaken for an empty one.
int itemCount(const engine::FolderPtr& folder) {
    return folder ? folder->Items()->Count() : -1;
}

// The folder must be non-null. A parent that is not a MAPIFolder gives an empty name.
QString parentName(const engine::FolderPtr& folder) {
    auto parent = std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(folder->Parent());
    return parent ? parent->Name() : QString();
}

}  // namespace

// init builds a FormProfile before reading the default folders from engine::OutlookNameSpace, then
// sets the stored options and runs InitSpamFolders. cleanup releases every folder pointer before
// the profile is destroyed.
class SpamFolderFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<formtest::FormProfile> profile;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;

    SpamFolderForm* open() {
        return static_cast<SpamFolderForm*>(settings::LoadPage(QStringLiteral("M_Option_Spam")));
    }
    void click(QWidget* page, const char* name) {
        auto* button = control<QAbstractButton>(page, name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        profile = std::make_unique<formtest::FormProfile>();
        engine::InboxFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
        engine::DeletedItemsFolder =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderDeletedItems);
        engine::RootFolder = engine::GetRootFolder(engine::InboxFolder);
        // Stored defaults: manage 0, level 2, a 3-day period and no last-emptied date.
        // InitSpamFolders builds the spam folders from them.
        engine::Option_Folder_Manage = 0;
        engine::Option_Folder_Level = 2;
        engine::Option_Folder_Term = 3;
        engine::Option_Folder_Day = QDateTime();
        engine::InitSpamFolders();
        // The boxes are made after the folders are set up. Every box a test shows must be
        // expected, and this is checked in cleanup.
        boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    }
    void cleanup() {
        gui::UnloadAllForms();
        letClosedPagesGo();
        // The check runs after the pages are unloaded, so boxes shown while they close are counted
        // too.
        QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join(u'\n')));
        boxes.reset();
        for (engine::FolderPtr* f :
             {&engine::DefaultSpamFolder, &engine::AdvSpamFolder, &engine::AdultSpamFolder,
              &engine::VirusSpamFolder, &engine::InboxFolder, &engine::DeletedItemsFolder,
              &engine::RootFolder})
            f->reset();
        profile.reset();
    }

    // Each row gives the stored manage, level and term, and the period text the combo should show.
    // A term of 4 days is not offered, so the combo shows empty text.
    void opensFromTheStoredSettings_data() {
        QTest::addColumn<int>("manage");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("shownTerm");
        QTest::newRow("one folder, top, 3 days") << 0 << 2 << 3 << "3일 주기로 삭제";
        QTest::newRow("four folders, inbox, never") << 1 << 0 << 0 << "자동 삭제 하지 않음";
        QTest::newRow("deleted items, 30 days") << 0 << 1 << 30 << "30일 주기로 삭제";
        QTest::newRow("a period not offered selects none") << 1 << 2 << 4 << "";
    }
    void opensFromTheStoredSettings() {
        QFETCH(int, manage);
        QFETCH(int, level);
        QFETCH(int, term);
        QFETCH(QString, shownTerm);
        engine::Option_Folder_Manage = int16_t(manage);
        engine::Option_Folder_Level = int16_t(level);
        engine::Option_Folder_Term = int16_t(term);
        SpamFolderForm* page = open();
        QCOMPARE(control<QRadioButton>(page, "optFolderManage_1")->isChecked(), manage == 1);
        // The radio's name is built from the stored level: level 2 gives "optFolderLevel_2".
        const QByteArray chosen = "optFolderLevel_" + QByteArray::number(level);
        QVERIFY(control<QRadioButton>(page, chosen.constData())->isChecked());
        QCOMPARE(control<QComboBox>(page, "cbFolderTerm")->currentText(), shownTerm);
        // No box at load, even for Deleted Items.
        QVERIFY(boxes->shown().empty());
    }

    // Manage 1 gives four kind folders, and level 0 places them under the Inbox. The 7-day entry
    // is stored as the number 7.
    void okMakesTheKindFoldersUnderTheInboxAtOnceAndOneFolderMergesThem() {
        SpamFolderForm* page = open();
        page->show();
        QCOMPARE(page->windowTitle(), QStringLiteral("스팸폴더관리"));
        click(page, "optFolderManage_1");
        click(page, "optFolderLevel_0");
        auto* term = control<QComboBox>(page, "cbFolderTerm");
        term->setCurrentIndex(term->findText(QStringLiteral("7일 주기로 삭제")));
        testsupport::GrabPicture(page, QStringLiteral("settings_spam_folder_form"));
        // OK creates the folders at once, before the page closes.
        page->cmdOK_Click();
        QCOMPARE(engine::Option_Folder_Manage, int16_t(1));
        QCOMPARE(engine::Option_Folder_Level, int16_t(0));
        QCOMPARE(engine::Option_Folder_Term, int16_t(7));
        for (const engine::FolderPtr& f : {engine::DefaultSpamFolder, engine::AdvSpamFolder,
                                           engine::AdultSpamFolder, engine::VirusSpamFolder}) {
            QVERIFY(f);
            QCOMPARE(parentName(f), engine::InboxFolder->Name());
        }
        // One message goes into the ad folder. Going back to one folder at the top level then
        // removes the three kind folders and merges that message into the default folder under the
        // root.
        profile->deliver(formtest::FormProfile::message("ad"), engine::AdvSpamFolder);
        letClosedPagesGo();

        page = open();
        click(page, "optFolderManage_0");
        click(page, "optFolderLevel_2");
        page->cmdOK_Click();
        QVERIFY(!engine::AdvSpamFolder && !engine::AdultSpamFolder && !engine::VirusSpamFolder);
        QCOMPARE(itemCount(engine::DefaultSpamFolder), 1);
        QCOMPARE(parentName(engine::DefaultSpamFolder), engine::RootFolder->Name());
    }

    // Each of the three groups has one heading (its own title), and the
    // "지금비우기" button stands beside the period it goes with.
    void eachGroupIsHeadedOnceAndTheButtonStandsBesideItsChoice() {
        // Headings are the group-box titles plus the visible, non-empty labels inside tabFrame.
        // There must be exactly these three, in this order.
        SpamFolderForm* page = open();
        page->show();
        QWidget* area = control<QWidget>(page, "tabFrame");
        QStringList headings;
        for (auto* group : area->findChildren<QGroupBox*>()) headings << group->title();
        for (auto* label : area->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) headings << label->text();
        QCOMPARE(headings,
                 (QStringList{"스팸폴더 분류 방법", "스팸폴더 생성위치", "스팸폴더 삭제"}));
        auto* term = control<QComboBox>(page, "cbFolderTerm");
        auto* now = control<QWidget>(page, "cmdDelete");
        // The gap from the combo's right edge to the button's left edge must be at most 20 px.
        QVERIFY2(now->x() - (term->x() + term->width()) <= 20,
                 qPrintable(QStringLiteral("%1 px between the period and the button")
                                .arg(now->x() - (term->x() + term->width()))));
        page->cmdCancel_Click();
    }

    // Cancel leaves manage at 0 and creates no kind folder.
    void cancelStoresNothing() {
        SpamFolderForm* page = open();
        click(page, "optFolderManage_1");
        page->cmdCancel_Click();
        QCOMPARE(engine::Option_Folder_Manage, int16_t(0));
        QVERIFY(!engine::AdvSpamFolder);
    }

    // Level 1 places the folders under Deleted Items and shows one information box. Clicking the
    // already-checked radio again shows none.
    void choosingDeletedItemsWarnsOnce() {
        SpamFolderForm* page = open();
        page->show();
        boxes->expect(gui::vbOK, kDeletedItemsWarning);
        click(page, "optFolderLevel_1");
        click(page, "optFolderLevel_1");  // already chosen: no second box
        QCOMPARE(boxes->shown().size(), size_t(1));
        QCOMPARE(boxes->shown()[0].title, QStringLiteral("펠로린"));
        QCOMPARE(boxes->shown()[0].style, int(gui::vbInformation));
        // OK moves the default spam folder under Deleted Items.
        page->cmdOK_Click();
        QCOMPARE(parentName(engine::DefaultSpamFolder), engine::DeletedItemsFolder->Name());
    }

    void emptyNowAsksAndEmptiesEverySpamFolderWithTheProgressWindow() {
        // Four folders get three messages each. The extra message goes to the Inbox, and
        // inboxBefore is read after it, so emptying must leave the Inbox as it is.
        engine::Option_Folder_Manage = 1;
        engine::InitSpamFolders();
        for (const engine::FolderPtr& f : {engine::DefaultSpamFolder, engine::AdvSpamFolder,
                                           engine::AdultSpamFolder, engine::VirusSpamFolder})
            for (int n = 0; n < 3; ++n) profile->deliver(formtest::FormProfile::message("spam"), f);
        profile->deliver(formtest::FormProfile::message("keep me"));
        const int inboxBefore = itemCount(engine::InboxFolder);
        forms::ProcessFormHook progressWindow;
        SpamFolderForm* page = open();
        page->show();

        // No: nothing changes.
        boxes->expect(gui::vbNo, kEmptyQuestion);
        press(page, "cmdDelete");
        QCOMPARE(boxes->shown().back().title, QStringLiteral("스팸함비우기"));
        QCOMPARE(itemCount(engine::AdvSpamFolder), 3);
        QVERIFY(!engine::Option_Folder_Day.isValid());

        // Yes: the progress window shows while the page takes no input.
        bool sawProgress = false, pageDisabled = false;
        // A 0 ms timer runs on each pass of the event loop while the emptying runs. It records
        // whether the progress window is visible and whether the page is disabled, which it can
        // only see if the emptying processes events.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<forms::ProcessForm*>(w) && w->isVisible()) sawProgress = true;
            if (!page->isEnabled()) pageDisabled = true;
        });
        watch.start(0);
        // One second is subtracted so that a date stamped within the same second still compares as
        // not earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        boxes->expect(gui::vbYes, kEmptyQuestion);
        press(page, "cmdDelete");
        watch.stop();
        QVERIFY(sawProgress);
        QVERIFY(pageDisabled);
        // The page is enabled again once the emptying ends.
        QVERIFY(page->isEnabled());
        for (const engine::FolderPtr& f : {engine::DefaultSpamFolder, engine::AdvSpamFolder,
                                           engine::AdultSpamFolder, engine::VirusSpamFolder})
            QCOMPARE(itemCount(f), 0);
        QCOMPARE(itemCount(engine::InboxFolder), inboxBefore);
        QVERIFY(engine::Option_Folder_Day >= before);
    }

    void keyboardReachesEveryControl() {
        SpamFolderForm* page = open();
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page));
        QStringList reached;
        QWidget* start = control<QWidget>(page, "MenuTree");
        start->setFocus();
        // Twelve Tab presses from the tree. Each press records the name of the widget that holds
        // focus.
        for (int n = 0; n < 12; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        // One stop per option group; the arrow keys choose inside it.
        const QString path = reached.join(u' ');
        // Radio groups are matched by name prefix, since each group takes one Tab stop.
        for (const char* name :
             {"optFolderManage_", "optFolderLevel_", "cbFolderTerm", "cmdDelete", "cmdOK"})
            QVERIFY2(path.contains(QLatin1String(name)), qPrintable(path));
        // Up from level 2 checks level 1, Deleted Items, so the warning box is expected before the
        // key is pressed.
        auto* top = control<QRadioButton>(page, "optFolderLevel_2");
        top->setFocus();
        boxes->expect(gui::vbOK, kDeletedItemsWarning);
        QTest::keyClick(top, Qt::Key_Up);
        QVERIFY(control<QRadioButton>(page, "optFolderLevel_1")->isChecked());
    }
};

QTEST_MAIN(SpamFolderFormTest)
#include "spam_folder_form_qtest.moc"
