// The private rules page over a real rule list in a temporary folder: both
// kinds listed with their columns and colours, delete of the selected rows
// (and nothing on Cancel), the rule wizard opened from the page's buttons
// and the rows it adds and changes, OK writing the rule file at once, and a
// damaged rule file.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "PelorinOutlook/settings/private_filter_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::PrivateFilterForm;
using namespace settingstest;

namespace {

// Columns of every row, "|"-joined, with "grey" for a rule not in use.
QStringList rowTexts(QTreeWidget* list) {
    // Walks only the top-level rows, in the order the view shows them, so the result also checks
    // the row order the page builds.
    QStringList rows;
    for (int n = 0; n < list->topLevelItemCount(); ++n) {
        QTreeWidgetItem* row = list->topLevelItem(n);
        // Reads the four columns that the headers checked in listsEachKindInItsTab name. In order,
        // they are the rule word, the search place, the combination mark and the count.
        QString text =
            row->text(0) + u'|' + row->text(1) + u'|' + row->text(2) + u'|' + row->text(3);
        // Only column 0's text colour is tested, and only an exact match of this RGB value adds
        // "|grey". A row in any other shade reads as a rule in use.
        if (row->foreground(0).color() == QColor(204, 204, 204)) text += QStringLiteral("|grey");
        rows << text;
    }
    return rows;
}

}  // namespace

// Each test gets a fresh temporary folder and an empty rule store, and engine::UserFilterList
// points at that store. cleanup unloads the pages first, then clears the global, then frees the
// store, so no page is left holding a pointer to freed rules.
class PrivateFilterFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Owns the store. engine::UserFilterList only holds its raw pointer, so the global must be
    // cleared or repointed whenever this store is replaced or reset.
    std::unique_ptr<PelorinFilter> rules_;

    // The rule file lives in the temporary folder. Nothing creates it until the page's OK writes
    // it, which wizardRowsFollowTheListAndOkWritesTheRules checks before pressing OK.
    QString path() const { return dir_->filePath(QStringLiteral("filter.dat")); }
    // kind, property list, word, use, expand, count
    void add(uint8_t kind, const QString& property, const QString& word, int16_t use,
             int16_t expand = vb::False, int32_t count = 0) {
        // Every argument not named in add is fixed. A non-zero expand also supplies "9" and
        // "second". For example, add(0, "9", "대출", vb::False, vb::True, 2) lists as
        // "대출|<body>|O|2|grey", with O for expand and grey for not in use.
        rules_->AddFilterData(kind, 0, property, word, 1, expand ? QStringLiteral("9") : QString(),
                              expand ? QStringLiteral("second") : QString(), 1, 0, QString(),
                              QString(), vb::False, use, expand, count);
    }
    // ShowPage(0) fills the page from engine::UserFilterList without putting it on screen. Rules
    // must therefore be added before open for them to be listed.
    PrivateFilterForm* open() {
        auto* page = static_cast<PrivateFilterForm*>(settings::LoadPage("M_Filter_Private"));
        page->ShowPage(0);
        return page;
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    // A new QTemporaryDir replaces the previous one, so each test starts with no rule file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        rules_ = std::make_unique<PelorinFilter>();
        rules_->InitPelorinFilter(path());
        engine::UserFilterList = rules_.get();
    }
    void cleanup() {
        gui::UnloadAllForms();
        engine::UserFilterList = nullptr;
        rules_.reset();
    }

    // Kind 0 rules go to the block tab and kind 1 rules to the pass tab, each in the order added.
    // A property list such as "8,9" shows the two condition texts joined with nothing between
    // them.
    void listsEachKindInItsTab() {
        add(0, QStringLiteral("8"), QStringLiteral("광고"), vb::True, vb::False, 12);
        add(1, QStringLiteral("8,9"), QStringLiteral("회의"), vb::True);
        add(0, QStringLiteral("9"), QStringLiteral("대출"), vb::False, vb::True, 2);
        add(1, QStringLiteral("8"), QStringLiteral("광고"), vb::True);
        PrivateFilterForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("개인 규칙"));
        // The page has no Cancel button. escapeClosesEveryPage covers how such a page is closed.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("cmdCancel")));
        auto* tabs = control<QTabWidget>(page, "FilterTab");
        QCOMPARE(tabs->tabText(0), QStringLiteral("차단규칙"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("통과규칙"));
        auto* block = control<QTreeWidget>(page, "lvBLList");
        auto* pass = control<QTreeWidget>(page, "lvPAList");
        QStringList headers;
        for (int c = 0; c < 4; ++c) headers << block->headerItem()->text(c);
        QCOMPARE(headers, (QStringList{"규칙단어", "검색위치", "조합", "차단"}));
        QCOMPARE(pass->headerItem()->text(3), QStringLiteral("통과"));
        const QString subject = lists::GetConditionText(QStringLiteral("8"));
        const QString body = lists::GetConditionText(QStringLiteral("9"));
        QCOMPARE(rowTexts(block),
                 (QStringList{"광고|" + subject + "|X|12", "대출|" + body + "|O|2|grey"}));
        QCOMPARE(rowTexts(pass),
                 (QStringList{"회의|" + subject + body + "|X|0", "광고|" + subject + "|X|0"}));
        // The second pass row is the fourth rule added across both kinds. Its tag, 3, equals that
        // rule's zero-based position among all four.
        QCOMPARE(lists::RowTag(pass->topLevelItem(1)), int16_t(3));
        // One picture is grabbed per tab. The second is taken after switching to the pass tab.
        testsupport::GrabPicture(page, QStringLiteral("settings_private_filter_form"));
        tabs->setCurrentIndex(1);
        testsupport::GrabPicture(page, QStringLiteral("settings_private_filter_form_pass"));
    }

    // Rows 0 and 2 are selected together. Answering Cancel to the question keeps all three rows.
    // Answering OK removes both selected rows in one press, leaving "two".
    void deleteTakesTheSelectedRowsAndCancelNothing() {
        add(1, QStringLiteral("8"), QStringLiteral("one"), vb::True);
        add(1, QStringLiteral("8"), QStringLiteral("two"), vb::True);
        add(1, QStringLiteral("8"), QStringLiteral("three"), vb::True);
        PrivateFilterForm* page = open();
        auto* pass = control<QTreeWidget>(page, "lvPAList");
        pass->topLevelItem(0)->setSelected(true);
        pass->topLevelItem(2)->setSelected(true);
        // The boxes are answered in the order they are expected. Any box whose text differs, or
        // that is unexpected, lands in failures().
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbCancel, QStringLiteral("정말 삭제하시겠습니까?"));
        press(page, "cmdPARemove");
        QCOMPARE(pass->topLevelItemCount(), 3);
        boxes.expect(gui::vbOK, QStringLiteral("정말 삭제하시겠습니까?"));
        press(page, "cmdPARemove");
        QCOMPARE(rowTexts(pass), QStringList{"two|" + lists::GetConditionText("8") + "|X|0"});
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        QStringList live;
        // Deleted rules still appear in the store's walk, flagged by Filter_Del, so only the
        // unflagged ones are collected here.
        rules_->MoveFirst();
        while (rules_->GetNextData())
            if (!rules_->Filter_Del()) live << rules_->Filter_Word();
        QCOMPARE(live, QStringList{"two"});
    }

    void wizardRowsFollowTheListAndOkWritesTheRules() {
        add(0, QStringLiteral("8"), QStringLiteral("keep"), vb::False, vb::False, 5);
        PrivateFilterForm* page = open();
        auto* block = control<QTreeWidget>(page, "lvBLList");
        // What the wizard's OK does with the view it was given.
        QCOMPARE(
            lists::AddFilterItem(0, 0, QStringLiteral("9"), 1, QStringLiteral("새 규칙"), QString(),
                                 0, QString(), 0, vb::False, vb::True, vb::False, QString(), block),
            vb::True);
        // The edit targets row 0 and keeps its word. The row's count of 5 survives, as the
        // expected "|X|5" shows.
        QCOMPARE(lists::EditFilterItem(0, 0, 0, QStringLiteral("8"), 1, QStringLiteral("keep"),
                                       QString(), 0, QString(), 0, vb::False, vb::True, vb::False,
                                       QString(), block),
                 vb::True);
        const QString subject = lists::GetConditionText(QStringLiteral("8"));
        QCOMPARE(rowTexts(block),
                 (QStringList{"keep|" + subject + "|X|5",
                              "새 규칙|" + lists::GetConditionText("9") + "|X|0"}));
        // The page's buttons open the rule wizard over it: Insert for a new
        // rule, Edit and a double click for the selected one; its OK changes
        // the page's rows. Edit without a selected row opens nothing.
        add(1, QStringLiteral("8"), QStringLiteral("회의"), vb::True);
        // The pass rule is added to the store after the page opened, so the pass view is reloaded
        // to list it.
        lists::LoadFilterList(1, control<QTreeWidget>(page, "lvPAList"));
        // Each answerNext handles the next modal FilterWizardForm with its lambda. answered()
        // counts how many were handled.
        testsupport::ModalDialogDriver driver;
        // Insert on the block tab opens a block-rule wizard parented to the page. Its OK appends
        // the typed word as a new row with count 0.
        driver.answerNext<forms::FilterWizardForm>([&](forms::FilterWizardForm* wizard) {
            QCOMPARE(wizard->windowTitle(), QStringLiteral("차단 규칙"));
            QCOMPARE(wizard->parentWidget(), static_cast<QWidget*>(page));
            control<QLineEdit>(wizard, "tbWord_0")->setText(QStringLiteral("무료"));
            press(wizard, "cmdOK");
        });
        press(page, "cmdBLInsert");
        // Edit works on the current row, so row 0 is made current first. Its wizard then opens
        // with "keep" already filled in.
        block->setCurrentItem(block->topLevelItem(0));
        driver.answerNext<forms::FilterWizardForm>([&](forms::FilterWizardForm* wizard) {
            QCOMPARE(control<QLineEdit>(wizard, "tbWord_0")->text(), QStringLiteral("keep"));
            control<QLineEdit>(wizard, "tbWord_0")->setText(QStringLiteral("kept"));
            press(wizard, "cmdOK");
        });
        press(page, "cmdBLEdit");
        QCOMPARE(rowTexts(block), (QStringList{"kept|" + subject + "|X|5",
                                               "새 규칙|" + lists::GetConditionText("9") + "|X|0",
                                               "무료|" + subject + "|X|0"}));
        auto* pass = control<QTreeWidget>(page, "lvPAList");
        // On the pass tab a double click on a row opens the pass-rule wizard for that row. Its
        // Cancel leaves the rows unchanged.
        control<QTabWidget>(page, "FilterTab")->setCurrentIndex(1);
        driver.answerNext<forms::FilterWizardForm>([&](forms::FilterWizardForm* wizard) {
            QCOMPARE(wizard->windowTitle(), QStringLiteral("통과 규칙"));
            QCOMPARE(control<QLineEdit>(wizard, "tbWord_0")->text(), QStringLiteral("회의"));
            press(wizard, "cmdCancel");
        });
        QTreeWidgetItem* meeting = pass->topLevelItem(0);
        const QPoint centre = pass->visualItemRect(meeting).center();
        // The single click selects the row before the double click.
        QTest::mouseClick(pass->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(pass->viewport(), Qt::LeftButton, {}, centre);
        // With no block row selected, Edit opens no wizard. That is why answered() stays at 3:
        // Insert, Edit and the double click.
        block->clearSelection();
        press(page, "cmdBLEdit");
        QCOMPARE(driver.answered(), 3);
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        // OK writes the rules as they stand now, the deleted one left out.
        QVERIFY(!QFileInfo::exists(path()));
        // Rule 0 is "keep", renamed "kept" by the wizard. Once it is deleted from the store, OK
        // leaves it out of the written file.
        rules_->DelFilterDataByNumber(0);
        page->cmdOK_Click();
        // A second, independent store reads the written file back, so the check covers what is on
        // disk rather than the page's memory.
        PelorinFilter written;
        written.InitPelorinFilter(path());
        written.LoadFilterFile();
        QStringList words;
        written.MoveFirst();
        while (written.GetNextData()) words << written.Filter_Word();
        QCOMPARE(words, (QStringList{"새 규칙", "회의", "무료"}));
    }

    void aDamagedRuleFileIsReportedAndThePageStaysUsable() {
        // A version field that begins with NUL: the store sets the file aside.
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Forty NUL bytes followed by text. Per the comment above, the store treats this as a
        // damaged file.
        file.write(QByteArray(40, '\0') + "garbage");
        file.close();
        // A new store is built over the damaged file. The global is repointed at it only after the
        // load, at the line below the box check.
        rules_ = std::make_unique<PelorinFilter>();
        rules_->InitPelorinFilter(path());
        {
            gui::ScriptedMessageBoxes boxes;
            // The load reports the failure with one box whose text is the file path followed by
            // the error message. The test answers it with OK.
            boxes.expect(gui::vbOK,
                         path() + QStringLiteral("파일을 로드하는데 에러가 발생했습니다."));
            rules_->LoadFilterFile();
            QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        }
        engine::UserFilterList = rules_.get();
        PrivateFilterForm* page = open();
        auto* block = control<QTreeWidget>(page, "lvBLList");
        // After the failed load the block list is empty.
        QCOMPARE(block->topLevelItemCount(), 0);
        // Adding still works on the page after the failed load: both calls return vb::True and add
        // rows.
        QCOMPARE(lists::AddFilter(0, QStringLiteral("9"), 1, QStringLiteral("first"), QString(),
                                  vb::True, block),
                 vb::True);
        QCOMPARE(lists::AddFilter(0, QStringLiteral("9"), 1, QStringLiteral("new"), QString(),
                                  vb::True, block),
                 vb::True);
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("정말 삭제하시겠습니까?"));
        block->topLevelItem(0)->setSelected(true);
        // Row 0 ("first") is removed and "new" stays. This shows delete works over a store that
        // started from a damaged file.
        press(page, "cmdBLRemove");
        QCOMPARE(block->topLevelItemCount(), 1);
        QCOMPARE(block->topLevelItem(0)->text(0), QStringLiteral("new"));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
    }
};

QTEST_MAIN(PrivateFilterFormTest)
#include "private_filter_form_qtest.moc"
