// The friend and spammer page over a real address list in a temporary
// folder: adding (Return in the box), the other tab losing the text, find,
// delete, in-place edit, reset, the file written by OK and by a page switch,
// and a damaged list file.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/forms/import_form.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "PelorinOutlook/settings/email_filter_form.h"
#include "PelorinOutlook/settings/email_list_tab.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::EmailFilterForm;
using namespace settingstest;

namespace {

QStringList rowTexts(QTreeWidget* list) {
    QStringList rows;
    for (int n = 0; n < list->topLevelItemCount(); ++n)
        rows << list->topLevelItem(n)->text(0) + u'/' + list->topLevelItem(n)->text(1);
    return rows;
}

// The live entries of the file on disk, "flag:text:count".
QStringList entriesOnDisk(const QString& path) {
    // A fresh reader over the file. Records marked deleted are skipped, so a removal shows only as
    // a missing entry. Flag 1 marks friends and 0 spammers, as useList writes them.
    PelorinEmail back;
    back.InitPelorinEmail(path);
    back.LoadEmailFile();
    QStringList entries;
    back.MoveFirst();
    while (back.GetNextData())
        if (!back.Filter_Del())
            entries << QStringLiteral("%1:%2:%3")
                           .arg(back.Filter_Flag())
                           .arg(back.Filter_Email())
                           .arg(back.Filter_Count());
    return entries;
}

}  // namespace

// init gives each slot a new temporary folder and list. cleanup unloads every form and clears the
// engine pointer before the list it points to is freed.
class EmailFilterFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The list engine::UserEmailList points at. cleanup unloads the pages before freeing it.
    std::unique_ptr<PelorinEmail> emails_;

    QString path() const { return dir_->filePath(QStringLiteral("email.dat")); }
    // Friends get flag 1 and count 3, spammers flag 0 and count 4. Those numbers are what the
    // count column shows.
    void useList(const QStringList& friends, const QStringList& spammers) {
        emails_ = std::make_unique<PelorinEmail>();
        emails_->InitPelorinEmail(path());
        for (const QString& f : friends) emails_->AddEmailData(f, 1, 3);
        for (const QString& s : spammers) emails_->AddEmailData(s, 0, 4);
        engine::UserEmailList = emails_.get();
    }
    EmailFilterForm* open() {
        auto* page = static_cast<EmailFilterForm*>(settings::LoadPage("M_Filter_Email"));
        page->ShowPage(0);
        return page;
    }
    QTreeWidget* view(QWidget* page, const char* name) { return control<QTreeWidget>(page, name); }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        useList({}, {});
    }
    void cleanup() {
        gui::UnloadAllForms();
        engine::UserEmailList = nullptr;
        emails_.reset();
    }

    void showsBothListsWithTheirColumns() {
        useList({"kim@example.com", "@friends.example", "홍길동,hong@example.com"},
                {"spam@bad.example", "@bulk.example"});
        EmailFilterForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("친구/스패머 관리"));
        // The page has no Cancel button, so only OK or a page switch closes it.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("cmdCancel")));
        auto* tabs = control<QTabWidget>(page, "FilterTab");
        QCOMPARE(tabs->tabText(0), QStringLiteral("친구목록"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("스패머목록"));
        auto* friends = view(page, "lvFRList");
        QCOMPARE(friends->headerItem()->text(0), QStringLiteral("친구"));
        QCOMPARE(friends->headerItem()->text(1), QStringLiteral("통과"));
        QCOMPARE(view(page, "lvSPList")->headerItem()->text(0), QStringLiteral("스패머"));
        QCOMPARE(view(page, "lvSPList")->headerItem()->text(1), QStringLiteral("차단"));
        QCOMPARE(rowTexts(friends), (QStringList{"kim@example.com/3", "@friends.example/3",
                                                 "홍길동,hong@example.com/3"}));
        QCOMPARE(rowTexts(view(page, "lvSPList")),
                 (QStringList{"spam@bad.example/4", "@bulk.example/4"}));
        // The row's tag holds 4, the same number as its count column.
        QCOMPARE(lists::RowTag(view(page, "lvSPList")->topLevelItem(1)), int16_t(4));
        testsupport::GrabPicture(page, QStringLiteral("settings_email_filter_form"));
        tabs->setCurrentIndex(1);
        testsupport::GrabPicture(page, QStringLiteral("settings_email_filter_form_spammers"));
    }

    // The spammer list holds the same address in lower case. Adding it as a friend removes it from
    // the spammers, keeps the typed case and starts the count at 0.
    void returnInTheBoxAddsAndTheOtherTabLosesTheText() {
        useList({}, {"twice@example.com", "stay@example.com"});
        EmailFilterForm* page = open();
        auto* input = control<QLineEdit>(page, "tbFRInput");
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("TWICE@example.com"));
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(page->isVisible());  // Return added; it did not reach OK
        QVERIFY(input->text().isEmpty());
        QCOMPARE(rowTexts(view(page, "lvFRList")), QStringList{"TWICE@example.com/0"});
        QCOMPARE(rowTexts(view(page, "lvSPList")), QStringList{"stay@example.com/4"});
        // The same text in another letter case is refused.
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("이미 같은 값이 존재합니다."));
        input->setText(QStringLiteral("twice@EXAMPLE.com"));
        press(page, "cmdFRInsert");
        // When the add is refused, the box keeps its text; a successful add clears it.
        QCOMPARE(input->text(), QStringLiteral("twice@EXAMPLE.com"));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        page->cmdOK_Click();
        // On disk the surviving spammer comes first and the new friend follows it, with the typed
        // case.
        QCOMPARE(entriesOnDisk(path()),
                 (QStringList{"0:stay@example.com:4", "1:TWICE@example.com:0"}));
    }

    // Find ignores case, so "hit" finds rows 1 and 4 of six. Each hit is marked red and bold, and
    // the previous hit's mark is cleared. After the last hit a box says nothing was found, and the
    // next press starts again at row 1.
    void findWalksTheHitsThenStartsFromTheTop() {
        useList({"a@x.example", "Hit@one.example", "b@x.example", "c@x.example", "two@hit.example",
                 "d@x.example"},
                {});
        EmailFilterForm* page = open();
        auto* friends = view(page, "lvFRList");
        control<QLineEdit>(page, "tbFRInput")->setText(QStringLiteral("hit"));
        auto selectedRow = [&] {
            const auto rows = friends->selectedItems();
            return rows.size() == 1 ? friends->indexOfTopLevelItem(rows[0]) : -1;
        };
        press(page, "cmdFRFind");
        QCOMPARE(selectedRow(), 1);
        QCOMPARE(friends->topLevelItem(1)->foreground(0).color(), QColor(255, 0, 0));
        QVERIFY(friends->topLevelItem(1)->font(0).bold());
        press(page, "cmdFRFind");
        QCOMPARE(selectedRow(), 4);
        QVERIFY(!friends->topLevelItem(1)->font(0).bold());
        QCOMPARE(friends->topLevelItem(1)->foreground(0).color(), QColor(0, 0, 0));
        {
            // Scoped so the expected box is checked before the next press wraps around to the top.
            gui::ScriptedMessageBoxes boxes;
            boxes.expect(gui::vbOK, QStringLiteral("친구를 찾지 못했습니다."));
            press(page, "cmdFRFind");
            QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        }
        press(page, "cmdFRFind");
        QCOMPARE(selectedRow(), 1);
    }

    void deleteAsksAndSelectsTheRowThatMovedUp() {
        useList({}, {"one@x.example", "two@x.example", "three@x.example"});
        EmailFilterForm* page = open();
        auto* spammers = view(page, "lvSPList");
        QMenu* menu = page->findChild<QMenu*>(QStringLiteral("MenuSpammer"));
        QVERIFY(menu);
        auto* edit = page->findChild<QAction*>(QStringLiteral("cmdSPEdit"));
        // Edit stays disabled until a row is current.
        QVERIFY(!edit->isEnabled());
        gui::ScriptedMessageBoxes boxes;
        spammers->setCurrentItem(spammers->topLevelItem(1));
        QVERIFY(edit->isEnabled());
        boxes.expect(gui::vbCancel, QStringLiteral("정말 삭제하시겠습니까?"));
        press(page, "cmdSPDel");
        // Cancel on the confirmation leaves all three rows.
        QCOMPARE(spammers->topLevelItemCount(), 3);
        boxes.expect(gui::vbOK, QStringLiteral("정말 삭제하시겠습니까?"));
        press(page, "cmdSPDel");
        QCOMPARE(rowTexts(spammers), (QStringList{"one@x.example/4", "three@x.example/4"}));
        // After row 1 goes, the row that moved up into its place becomes current.
        QCOMPARE(spammers->currentItem()->text(0), QStringLiteral("three@x.example"));
        // Deleting the last row leaves the menu unusable.
        boxes.expect(gui::vbOK, QStringLiteral("정말 삭제하시겠습니까?"));
        // cmdSPRemove deletes the current row, the last one. Edit is disabled afterwards even
        // though one row remains.
        page->findChild<QAction*>(QStringLiteral("cmdSPRemove"))->trigger();
        QVERIFY(!edit->isEnabled());
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        page->cmdOK_Click();
        QCOMPARE(entriesOnDisk(path()), QStringList{"0:one@x.example:4"});
    }

    // An edit commits only when the list accepts the text. A duplicate that differs only in case,
    // and text with a comma, are each refused with a box, and the row keeps its old text.
    void inPlaceEditStandsOnlyWhenTheListTakesIt() {
        useList({"old@x.example", "other@x.example"}, {});
        EmailFilterForm* page = open();
        auto* friends = view(page, "lvFRList");
        auto editTo = [&](int row, const QString& text) {
            friends->setCurrentItem(friends->topLevelItem(row));
            page->findChild<QAction*>(QStringLiteral("cmdFREdit"))->trigger();
            QLineEdit* editor = nullptr;  // the open one, not one closed before
            for (QLineEdit* line : friends->findChildren<QLineEdit*>())
                if (line->isVisible()) editor = line;
            QVERIFY(editor);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();  // the view commits the edit queued
        };
        editTo(0, QStringLiteral("new@x.example"));
        QCOMPARE(rowTexts(friends), (QStringList{"new@x.example/3", "other@x.example/3"}));
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("이미 같은 값이 존재합니다."));
        editTo(0, QStringLiteral("OTHER@x.example"));
        boxes.expect(gui::vbOK, QStringLiteral("[',\"] 문자가"));
        editTo(1, QStringLiteral("a,b,c"));
        QCOMPARE(rowTexts(friends), (QStringList{"new@x.example/3", "other@x.example/3"}));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        // Reset of the selected rows' counts.
        friends->clearSelection();
        friends->topLevelItem(1)->setSelected(true);
        boxes.expect(gui::vbOK, QStringLiteral("통과 횟수를 초기화 하시겠습니까?"));
        // Only the selected row's count goes to 0, after the confirmation box is answered OK.
        page->findChild<QAction*>(QStringLiteral("cmdFRClear"))->trigger();
        QCOMPARE(rowTexts(friends), (QStringList{"new@x.example/3", "other@x.example/0"}));
        // Leaving the page for another writes the file.
        clickNode(page, QStringLiteral("M_Option"));
        QCOMPARE(entriesOnDisk(path()), (QStringList{"1:new@x.example:3", "1:other@x.example:0"}));
        letClosedPagesGo();
        QVERIFY(gui::Loaded<settings::OptionForm>());
    }

    // On the spammer tab, the import dialog adds only the selected addresses, and only to that
    // tab. The case-only duplicate is dropped without a box, and the unselected address is never
    // added.
    void importAddsThePickedAddressesToTheTabsList() {
        useList({}, {"listed@spam.example"});
        EmailFilterForm* page = open();
        control<QTabWidget>(page, "FilterTab")->setCurrentIndex(1);
        testsupport::ModalDialogDriver driver;
        driver.answerNext<forms::ImportForm>([page](forms::ImportForm* dialog) {
            // The dialog opens as a child of the page.
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(page));
            for (const char* address : {"picked@spam.example", "LISTED@spam.example", "left@x"})
                dialog->AddImportEmail(QString::fromLatin1(address));
            QCOMPARE(dialog->lbEmailList()->count(), 3);
            // The list holds "LISTED@..." in another letter case: its add is
            // refused without a box.
            dialog->lbEmailList()->item(0)->setSelected(true);
            dialog->lbEmailList()->item(1)->setSelected(true);
            press(dialog, "cmdInsert");
        });
        press(page, "cmdSPImport");
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        QCOMPARE(rowTexts(view(page, "lvSPList")),
                 (QStringList{"listed@spam.example/4", "picked@spam.example/0"}));
        QCOMPARE(view(page, "lvFRList")->topLevelItemCount(), 0);
    }

    void aDamagedListFileIsReportedAndThePageStaysUsable() {
        // Eleven bytes the loader cannot read as a list.
        QFile damaged(path());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x07\0\0\0garbage", 11));
        damaged.close();
        emails_ = std::make_unique<PelorinEmail>();
        emails_->InitPelorinEmail(path());
        {
            gui::ScriptedMessageBoxes boxes;
            // The loader's box names the file's path, followed by its error text.
            boxes.expect(gui::vbOK,
                         path() + QStringLiteral("파일을 로드하는데 에러가 발생했습니다."));
            emails_->LoadEmailFile();
            QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        }
        engine::UserEmailList = emails_.get();
        EmailFilterForm* page = open();
        // After the failed load the list is empty, yet the page still opens and can add entries.
        QCOMPARE(view(page, "lvFRList")->topLevelItemCount(), 0);
        control<QLineEdit>(page, "tbSPInput")->setText(QStringLiteral("@spam.example"));
        press(page, "cmdSPInsert");
        page->cmdOK_Click();
        // OK replaces the damaged content, so only the new entry is on disk.
        QCOMPARE(entriesOnDisk(path()), QStringList{"0:@spam.example:0"});
    }
};

QTEST_MAIN(EmailFilterFormTest)
#include "email_filter_form_qtest.moc"
