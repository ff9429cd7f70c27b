// The rule wizard driven as a user would, over a real rule list, a real list
// view and a real mail profile: refusals, made rules judged by the engine on
// the next mail, edits, the folder picker and the file the list writes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/gui/modal_dialog.h"
#include "platform/testing/test_support.h"
#include "platform/vb/vb.h"

using forms::FilterWizardForm;
using PelorinControl::PLImageButton;
namespace model = mailclient::model;

namespace {

// Finds a child control by object name. A missing name is logged with qWarning and null is
// returned, so the log names the control before the caller goes on with null.
template <class T>
T* control(QWidget* form, const char* name) {
    T* found = form->findChild<T*>(QLatin1String(name));
    if (!found) qWarning("no control %s", name);
    return found;
}

// A left mouse click on the image button, as the user presses it, so the button's own click
// handling decides what happens.
void press(QWidget* form, const char* button) {
    QTest::mouseClick(control<PLImageButton>(form, button), Qt::LeftButton);
}

// Index 0 is the first condition's part list; any other index gives the additional search's list
// on the third tab.
QTreeWidget* partList(QWidget* form, int index) {
    return control<QTreeWidget>(form, index == 0 ? "lvProperty_0" : "lvProperty_1");
}

// The first row whose text equals the name exactly, or null when no part has that name.
QTreeWidgetItem* partRow(QWidget* form, int index, const QString& name) {
    const auto rows = partList(form, index)->findItems(name, Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.first();
}

// Ticks or unticks a part as the user does: the row made current, then Space.
void userTick(QWidget* form, int index, const QString& name) {
    QTreeWidget* list = partList(form, index);
    list->setCurrentItem(partRow(form, index, name));
    // Space on the current row toggles its check box through the view's own key handling, so
    // whatever the form does on a tick runs as it does for a user; ticking a part that is already
    // ticked unticks it.
    QTest::keyClick(list, Qt::Key_Space);
}

// Names of the checked rows in the list's order; empty when nothing is ticked.
QStringList tickedParts(QWidget* form, int index) {
    QStringList names;
    QTreeWidget* list = partList(form, index);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << list->topLevelItem(i)->text(0);
    return names;
}

// All item texts in order, to compare a combo box's whole choice list.
QStringList itemsOf(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

void selectText(QWidget* form, const char* box, const QString& text) {
    auto* combo = control<QComboBox>(form, box);
    // findText gives -1 for a text not in the box, and index -1 leaves no item current, so a
    // mistyped text shows up as a mismatch later rather than here.
    combo->setCurrentIndex(combo->findText(text));
}

QTabWidget* tabs(QWidget* form) {
    return control<QTabWidget>(form, "FilterTab");
}

// A rule's fields as one line, for comparing rules.
QString describe(PelorinFilter& list, int16_t number) {
    list.GetFilterByNumber(number);
    return QStringLiteral(
               "kind %1 grade %2 [%3] cond %4 [%5] [%6] cond2 %7 [%8] process %9 "
               "folder [%10] comment [%11] flag %12 use %13 expand %14 count %15")
        .arg(list.Filter_Filter())
        .arg(list.Filter_Grade())
        .arg(list.Filter_Property())
        .arg(list.Filter_Condition())
        .arg(list.Filter_Word(), list.Filter_Property2())
        .arg(list.Filter_Condition2())
        .arg(list.Filter_Word2())
        .arg(list.Filter_Process())
        .arg(list.Filter_Folder(), list.Filter_Comment())
        .arg(list.Filter_Flag())
        .arg(list.Filter_Use())
        .arg(list.Filter_Expand())
        .arg(list.Filter_Count());
}

// Every live rule, in list order.
QStringList liveRules(PelorinFilter& list) {
    QStringList rules;
    // Rule numbers are collected in one pass and described afterwards, because describe moves the
    // current record with GetFilterByNumber while MoveFirst and GetNextData are walking the list.
    list.MoveFirst();
    QList<int16_t> numbers;
    while (list.GetNextData() != vb::False)
        if (list.Filter_Del() == vb::False) numbers << list.Filter_Number();
    for (int16_t number : numbers) rules << describe(list, number);
    return rules;
}

// The view's rows with all four columns.
QStringList rowsOf(QTreeWidget& view) {
    QStringList rows;
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = view.topLevelItem(i);
        // Word, parts, O or X for the additional search, hit count, then the rule number from the
        // row's tag; a two-part rule with its second condition on reads "대출|:보낸사람이메일:메일제목|O|0 #0".
        rows << QStringLiteral("%1|%2|%3|%4 #%5")
                    .arg(row->text(0), row->text(1), row->text(2), row->text(3))
                    .arg(lists::RowTag(row));
    }
    return rows;
}

// The check's switches at the values the engine's tests start from.
void resetCheckSettings() {
    // Starts from the defaults and then sets each switch explicitly, so the verdicts in these
    // tests depend on the rule list and not on what the defaults happen to be.
    engine::SetDefaultOptions();
    engine::Option_Filter_Use = vb::True;
    engine::Option_Filter_NewGrade = 1;
    engine::Option_Online_Use = vb::False;
    engine::Option_OnlyFriend_Use = engine::Option_FriendPass_Use = vb::False;
    engine::Option_Process_NewIndex = 0;
    engine::Option_SFilter_NoKorean = engine::Option_SFilter_English = vb::False;
    engine::Option_SFilter_Japanese = engine::Option_SFilter_Chinese = vb::False;
    engine::Option_SFilter_FileExist = engine::Option_SFilter_Html = vb::False;
    engine::Option_SFilter_NoSubject = engine::Option_SFilter_NoContent = vb::False;
    engine::FriendListUse = engine::SpammerListUse = vb::True;
    engine::BlockRuleUse = engine::PassRuleUse = vb::True;
}

}  // namespace

// Each test gets a fresh profile, temporary directory, rule list and view from init; the list is
// published through engine::UserFilterList, which is the list the wizard stores into and CheckMail
// reads.
class FilterWizardFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<formtest::FormProfile> profile_;
    // Holds filter.dat; destroying it in cleanup removes the file with the directory.
    std::unique_ptr<QTemporaryDir> files_;
    std::unique_ptr<PelorinFilter> rules_;
    std::unique_ptr<QTreeWidget> view_;  // the private rules page's block or pass list
    // The store's top folder, the Inbox's parent: the spam folder is made under it, and the folder
    // picker refuses it.
    engine::FolderPtr topFolder_;
    engine::FolderPtr adFolder_;  // "받은 편지함\광고함"

    QString filterFile() const { return files_->filePath(QStringLiteral("filter.dat")); }

    // Shows the wizard after `open` set it up, lets `answer` work on it and
    // returns its result; the driver's failures fail the test.
    int show(const std::function<void(FilterWizardForm*)>& open,
             const std::function<void(FilterWizardForm*)>& answer) {
        testsupport::ModalDialogDriver driver;
        driver.answerNext<FilterWizardForm>([&](FilterWizardForm* form) {
            // QPointer turns null if the form is deleted while the answer runs, so reject is never
            // called on a deleted form.
            QPointer<FilterWizardForm> guard(form);
            answer(form);
            // A check that failed inside the answer leaves the dialog open.
            if (guard && guard->isVisible()) guard->reject();
        });
        FilterWizardForm* wizard = gui::Load<FilterWizardForm>();
        open(wizard);
        const int result = gui::ShowModal(wizard);
        const QStringList failures = driver.failures();
        if (!failures.isEmpty()) qWarning("%s", qUtf8Printable(failures.join(u'\n')));
        // -99 matches neither Accepted nor Rejected, so a caller's QCOMPARE on the result fails
        // whenever the driver saw failures.
        return failures.isEmpty() ? result : -99;
    }
    int showNew(int16_t block, const std::function<void(FilterWizardForm*)>& answer) {
        // The second argument is 0 for a block wizard and 1 for a pass wizard; the new rule's row
        // goes into view_.
        return show(
            [&](FilterWizardForm* w) { w->SetInsertFilter(block, block ? 0 : 1, view_.get()); },
            answer);
    }
    int showEdit(int16_t block, int16_t number,
                 const std::function<void(FilterWizardForm*)>& answer) {
        return show(
            [&](FilterWizardForm* w) {
                // The second argument is split as in showNew; the rule to show is picked by its
                // number.
                w->SetEditFilterInfo(block, block ? 0 : 1, number, view_.get());
            },
            answer);
    }

    // Delivers a mail to the Inbox and lets the engine judge it as new mail;
    // returns whether it is spam and where it is afterwards.
    std::pair<bool, QString> judge(const std::string& bytes) {
        formtest::ItemPtr item = profile_->deliver(bytes);
        PLMapiMessage reader;
        // An unreadable mail gives a spam flag of false and a folder name that no expectation
        // uses.
        if (!reader.GetMailInfo(item)) return {false, QStringLiteral("<unreadable>")};
        // The true argument has CheckMail judge the mail as newly arrived; a rule that blocks it
        // moves it, so the parent folder read afterwards is where the rule sent it, for example
        // 광고함.
        const bool spam = engine::CheckMail(reader, true);
        reader.ReleaseMailInfo();
        // Null when the parent is not a mail folder; the name is then empty.
        auto parent = std::dynamic_pointer_cast<model::MAPIFolder>(item->Parent());
        return {spam, parent ? parent->Name() : QString()};
    }

    // The list as the shut-down writes it and the next start reads it.
    QStringList rulesOnDisk() {
        // Writes rules_ to filter.dat and reads the file into a second list, so the result
        // reflects the file and not what rules_ holds in memory.
        rules_->SaveFilterFile();
        PelorinFilter reread;
        reread.InitPelorinFilter(filterFile());
        reread.LoadFilterFile();
        return liveRules(reread);
    }

private Q_SLOTS:
    void init() {
        profile_ = std::make_unique<formtest::FormProfile>();
        files_ = std::make_unique<QTemporaryDir>();
        // The spam folder is made next to the Inbox and 광고함 under it; the rules made in these
        // tests send mail to one or the other.
        auto inbox = engine::OutlookNameSpace->GetDefaultFolder(model::olFolderInbox);
        topFolder_ = std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent());
        engine::DefaultSpamFolder = topFolder_->Folders()->Add(engine::kDefaultSpamFolderName);
        adFolder_ = inbox->Folders()->Add(QStringLiteral("광고함"));
        resetCheckSettings();
        rules_ = std::make_unique<PelorinFilter>();
        rules_->InitPelorinFilter(filterFile());
        // The wizard and CheckMail both work on this list through the global pointer.
        engine::UserFilterList = rules_.get();
        view_ = std::make_unique<QTreeWidget>();
        // Four columns, the ones rowsOf reads.
        view_->setColumnCount(4);
    }
    void cleanup() {
        // Forms are unloaded first, with the help pop-up unloaded separately; then each global is
        // cleared before the object it pointed at is destroyed.
        gui::UnloadAllForms();
        PrivateHelpForm::Unload();
        engine::UserFilterList = nullptr;
        engine::DefaultSpamFolder = nullptr;
        view_.reset();
        rules_.reset();
        adFolder_.reset();
        topFolder_.reset();
        profile_.reset();
        files_.reset();
    }

    // A new block rule: titles, tab state, every choice list and its preset, then the detail and
    // third tabs, and Cancel at the end stores nothing.
    void newRuleOpensOnTheSimpleTab() {
        const int result = showNew(vb::True, [&](FilterWizardForm* form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("차단 규칙"));
            QCOMPARE(control<QLabel>(form, "lbTitle")->text(),
                     QStringLiteral("개인규칙을 설정합니다. "));
            QTabWidget* tab = tabs(form);
            QCOMPARE(tab->tabText(0), QStringLiteral("간략한 설정"));
            QCOMPARE(tab->tabText(1), QStringLiteral("자세한 설정"));
            QCOMPARE(tab->tabText(2), QStringLiteral("추가검색"));
            QCOMPARE(tab->currentIndex(), 0);
            // Only the first two tabs are usable; the third stays off until cbExpand is ticked, as
            // checked further down.
            QVERIFY(tab->isTabEnabled(0) && tab->isTabEnabled(1) && !tab->isTabEnabled(2));
            auto* property = control<QComboBox>(form, "cbProperty");
            QCOMPARE(itemsOf(property),
                     (QStringList{"보낸사람이메일", "보낸서버(IP)", "받는사람이메일", "메일제목",
                                  "메일헤더", "메일본문"}));
            // 메일제목 is preselected in the simple box, and it is ticked in both part lists too, as
            // checked below.
            QCOMPARE(property->currentText(), QStringLiteral("메일제목"));
            QCOMPARE(itemsOf(control<QComboBox>(form, "cbDCondition")),
                     (QStringList{"단어와 일치하면", "단어를 포함하면"}));
            QCOMPARE(control<QComboBox>(form, "cbDCondition")->currentText(),
                     QStringLiteral("단어를 포함하면"));
            QCOMPARE(control<QLineEdit>(form, "tbMoveFolder")->text(),
                     QStringLiteral("[기본지정폴더]"));
            QVERIFY(control<QCheckBox>(form, "cbUse")->isChecked());
            QCOMPARE(control<QCheckBox>(form, "cbUse")->text(), QStringLiteral("이 규칙을 사용"));
            QCOMPARE(control<PLImageButton>(form, "cmdOK")->Caption(), QStringLiteral("확인"));
            QCOMPARE(control<PLImageButton>(form, "cmdCancel")->Caption(), QStringLiteral("취소"));
            QVERIFY(
                !testsupport::GrabPicture(form, QStringLiteral("filter_wizard_simple")).isEmpty());

            // The detailed tab's lists, as the form loaded them.
            QTreeWidget* parts = partList(form, 0);
            QStringList names;
            for (int i = 0; i < parts->topLevelItemCount(); ++i)
                names << parts->topLevelItem(i)->text(0);
            // Sixteen parts in this order; the keyboard test counts its Down presses by these row
            // positions.
            QCOMPARE(names,
                     (QStringList{"보낸사람이메일", "보낸서버(IP)", "받는사람이메일",
                                  "Reply-To이메일", "참조이메일", "받는사람 수", "참조이메일갯수",
                                  "메일제목", "메일본문", "메일헤더", "파일이름", "메일사이즈",
                                  "파일갯수", "파일사이즈", "메일중요도", "답장요구"}));
            QCOMPARE(tickedParts(form, 0), QStringList{"메일제목"});
            QCOMPARE(tickedParts(form, 1), QStringList{"메일제목"});
            // Both condition boxes start with the text conditions and 포함 selected.
            for (const char* name : {"cbCondition_0", "cbCondition_1"}) {
                QCOMPARE(itemsOf(control<QComboBox>(form, name)),
                         (QStringList{"일치", "포함", "공백"}));
                QCOMPARE(control<QComboBox>(form, name)->currentText(), QStringLiteral("포함"));
            }
            QCOMPARE(control<QLabel>(form, "lbValue_0")->text(), QStringLiteral("문자열"));
            QCOMPARE(itemsOf(control<QComboBox>(form, "cbProcess")),
                     (QStringList{"원본유지", "HTML이미지감춤", "첨부삭제", "바로삭제"}));
            QCOMPARE(control<QCheckBox>(form, "cbExpand")->text(), QStringLiteral("추가검색사용"));
            tab->setCurrentIndex(1);
            QVERIFY(
                !testsupport::GrabPicture(form, QStringLiteral("filter_wizard_detail")).isEmpty());
            // All sixteen parts are in view, the last one whole.
            for (const char* name : {"lvProperty_0", "lvProperty_1"}) {
                auto* parts = control<QTreeWidget>(form, name);
                // A part list that is not visible on the current tab is skipped.
                if (!parts->isVisible()) continue;
                QTreeWidgetItem* last = parts->topLevelItem(parts->topLevelItemCount() - 1);
                QVERIFY2(parts->viewport()->rect().contains(parts->visualItemRect(last)),
                         qPrintable(QStringLiteral("%1: the last part lies at %2..%3 of %4")
                                        .arg(QLatin1String(name))
                                        .arg(parts->visualItemRect(last).top())
                                        .arg(parts->visualItemRect(last).bottom())
                                        .arg(parts->viewport()->height())));
            }
            // Ticking cbExpand enables the third tab at once.
            control<QCheckBox>(form, "cbExpand")->setChecked(true);
            QVERIFY(tab->isTabEnabled(2));
            tab->setCurrentIndex(2);
            QVERIFY(
                !testsupport::GrabPicture(form, QStringLiteral("filter_wizard_expand")).isEmpty());
            press(form, "cmdCancel");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // After a cancel the list holds no live rule and the view has no row.
        QCOMPARE(liveRules(*rules_), QStringList());
        QCOMPARE(view_->topLevelItemCount(), 0);

        QCOMPARE(showNew(vb::False,
                         [](FilterWizardForm* form) {
                             QCOMPARE(form->windowTitle(), QStringLiteral("통과 규칙"));
                             // Escape rejects the pass wizard just as the cancel button does.
                             QTest::keyClick(form, Qt::Key_Escape);
                         }),
                 int(QDialog::Rejected));
    }

    // Each refusal shows its message, leaves the dialog open and stores
    // nothing; where several things are wrong, the first in the order wins.
    void refusalsComeInTheirOrderAndStoreNothing() {
        // A case's name says what is wrong, often more than one thing; its message is the single
        // box that the OK press must bring up.
        struct Case {
            const char* name;
            std::function<void(FilterWizardForm*)> fill;
            QString message;
        };
        auto detail = [](FilterWizardForm* form) { tabs(form)->setCurrentIndex(1); };
        auto word = [](FilterWizardForm* form, const char* box, const QString& text) {
            control<QLineEdit>(form, box)->setText(text);
        };
        auto expand = [](FilterWizardForm* form) {
            control<QCheckBox>(form, "cbExpand")->setChecked(true);
        };
        const QString noWord = QStringLiteral("필터링할 단어를 넣어주세요.");
        // The cases pin the order of the checks: "detailed, no part (and no word)" unticks the
        // preset part and leaves the word empty, and the part message wins, so the part is checked
        // before the word.
        const std::vector<Case> cases = {
            {"simple, empty word", [](FilterWizardForm*) {}, noWord},
            {"simple, blank word", [&](FilterWizardForm* f) { word(f, "tbWord_0", "   "); },
             noWord},
            {"detailed, no part (and no word)",
             [&](FilterWizardForm* f) {
                 detail(f);
                 // Ticking the preselected 메일제목 again unticks it, leaving no part at all.
                 userTick(f, 0, "메일제목");
             },
             QStringLiteral("검색할 위치를 선택하세요.")},
            {"detailed, second condition without a part (and no words)",
             [&](FilterWizardForm* f) {
                 detail(f);
                 expand(f);
                 // The same untick in the second list, so the additional search has no part.
                 userTick(f, 1, "메일제목");
             },
             QStringLiteral("추가검색조건의 위치를 선택하세요.")},
            {"detailed, blank word (second word empty too)",
             [&](FilterWizardForm* f) {
                 detail(f);
                 expand(f);
                 // A lone space counts as no word, just like an empty box.
                 word(f, "tbWord_1", " ");
             },
             noWord},
            {"detailed, empty second word",
             [&](FilterWizardForm* f) {
                 detail(f);
                 // The first word is given, so only the empty second word is left to refuse.
                 word(f, "tbWord_1", "광고");
                 expand(f);
             },
             QStringLiteral("추가검색조건의 단어를 넣어주세요.")},
            {"detailed, empty number word: empty comes before not a number",
             [&](FilterWizardForm* f) {
                 detail(f);
                 // 메일사이즈 wants a number, yet the empty word gets the empty-word message.
                 userTick(f, 0, "메일사이즈");
             },
             noWord},
            {"detailed, word of letters for a number (second one too)",
             [&](FilterWizardForm* f) {
                 detail(f);
                 userTick(f, 0, "메일사이즈");
                 word(f, "tbWord_1", "abc");
                 expand(f);
                 userTick(f, 1, "파일갯수");
                 // Both words are wrong, and the message names the first one.
                 word(f, "tbWord_2", "열");
             },
             QStringLiteral("단어에는 숫자만 넣어주세요.")},
            {"detailed, a number too big for the check",
             [&](FilterWizardForm* f) {
                 detail(f);
                 userTick(f, 0, "메일사이즈");
                 // All digits, yet refused with the same message as letters.
                 word(f, "tbWord_1", "9999999999");
             },
             QStringLiteral("단어에는 숫자만 넣어주세요.")},
            {"detailed, second word of letters for a number",
             [&](FilterWizardForm* f) {
                 detail(f);
                 word(f, "tbWord_1", "광고");
                 expand(f);
                 userTick(f, 1, "파일갯수");
                 // The first word is valid, so the second word's letters get the additional
                 // search's own message.
                 word(f, "tbWord_2", "열");
             },
             QStringLiteral("추가검색조건의 단어에는 숫자만 넣어주세요.")},
        };

        // One stored rule and its row exist before the cases, so each case can be shown to leave
        // both exactly as they were.
        rules_->AddFilterData(0, 0, "8", "기존", 1, "", "", 0, 0, "", "", vb::False, vb::True,
                              vb::False, 3);
        lists::LoadFilterList(0, view_.get());
        const QStringList rulesBefore = liveRules(*rules_);
        const QStringList rowsBefore = rowsOf(*view_);

        for (const Case& c : cases) {
            gui::ScriptedMessageBoxes boxes;
            boxes.expect(gui::vbOK, c.message);
            bool stayedOpen = false;
            // Each case gets a fresh wizard and its own scripted box; OK should show one box and
            // leave the dialog up, and Cancel then closes it.
            const int result = showNew(vb::True, [&](FilterWizardForm* form) {
                c.fill(form);
                press(form, "cmdOK");
                // Read right after OK: a refusal keeps the dialog visible, while a stored rule
                // would have closed it.
                stayedOpen = form->isVisible();
                press(form, "cmdCancel");
            });
            QVERIFY2(result == QDialog::Rejected, c.name);
            QVERIFY2(stayedOpen, c.name);
            QVERIFY2(boxes.failures().isEmpty(),
                     qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") +
                                boxes.failures().join(u'\n')));
            // Exactly one box, with the expected prompt, the title every refusal carries and the
            // information style.
            QVERIFY2(boxes.shown().size() == 1, c.name);
            QVERIFY2(boxes.shown()[0].prompt == c.message, c.name);
            QVERIFY2(boxes.shown()[0].title == QStringLiteral("펠로린"), c.name);
            QVERIFY2(boxes.shown()[0].style == gui::vbInformation, c.name);
            QVERIFY2(liveRules(*rules_) == rulesBefore, c.name);
            QVERIFY2(rowsOf(*view_) == rowsBefore, c.name);
        }
    }

    // The store step refuses a rule the list holds; the dialog closes anyway
    // and neither the list nor its view changes.
    void duplicateRuleIsRefusedAndTheDialogCloses() {
        // AddFilterData's arguments run: kind, grade, parts, word, condition, second parts, second
        // word, second condition, process, folder, comment, flag, use, expand, count. So this
        // first rule is a simple block on part 8, the subject, containing 대출.
        rules_->AddFilterData(0, 0, "8", "대출", 1, "", "", 0, 0, "", "", vb::False, vb::True,
                              vb::False, 0);
        // The second is a detailed rule: parts 2,8 with 광고, and a second condition on part 9 with
        // 무료.
        rules_->AddFilterData(0, 0, "2,8", "광고", 1, "9", "무료", 1, 2, "", "", vb::True, vb::True,
                              vb::True, 0);
        lists::LoadFilterList(0, view_.get());
        const QStringList rulesBefore = liveRules(*rules_);
        const QStringList rowsBefore = rowsOf(*view_);

        // Two refusals, one per wizard, both with the duplicate message.
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("이미 필터가 존재합니다."));
        boxes.expect(gui::vbOK, QStringLiteral("이미 필터가 존재합니다."));
        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             // The simple tab's default part and condition give the first stored
                             // rule again.
                             control<QLineEdit>(form, "tbWord_0")->setText(QStringLiteral("대출"));
                             press(form, "cmdOK");
                         }),
                 int(QDialog::Rejected));
        // The same detailed rule, with another folder and processing option.
        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             tabs(form)->setCurrentIndex(1);
                             userTick(form, 0, "보낸사람이메일");
                             control<QLineEdit>(form, "tbWord_1")->setText(QStringLiteral("광고"));
                             control<QCheckBox>(form, "cbExpand")->setChecked(true);
                             // This unticks the preselected 메일제목, so 메일본문 alone remains: part 9,
                             // as in the stored rule.
                             userTick(form, 1, "메일제목");
                             userTick(form, 1, "메일본문");
                             control<QLineEdit>(form, "tbWord_2")->setText(QStringLiteral("무료"));
                             selectText(form, "cbProcess", QStringLiteral("첨부삭제"));
                             press(form, "cmdOK");
                         }),
                 int(QDialog::Rejected));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(u'\n')));
        QCOMPARE(boxes.shown()[0].title, QStringLiteral("펠로린"));
        QCOMPARE(boxes.shown()[0].style, int(gui::vbInformation));
        // Both wizards were refused, yet the list and the view are unchanged, and no wizard is
        // left loaded.
        QCOMPARE(liveRules(*rules_), rulesBefore);
        QCOMPARE(rowsOf(*view_), rowsBefore);
        QVERIFY(!gui::Loaded<FilterWizardForm>());
    }

    void conditionsFollowTheTickedPart() {
        // Everything here happens on the detail tab's first part list, and Cancel at the end
        // stores nothing.
        showNew(vb::True, [&](FilterWizardForm* form) {
            tabs(form)->setCurrentIndex(1);
            auto* conditions = control<QComboBox>(form, "cbCondition_0");
            auto* word = control<QLineEdit>(form, "tbWord_1");
            auto* value = control<QLabel>(form, "lbValue_0");

            // An exclusive part clears every other tick and dims its kind.
            userTick(form, 0, "메일사이즈");
            QCOMPARE(tickedParts(form, 0), QStringList{"메일사이즈"});
            QCOMPARE(itemsOf(conditions), (QStringList{"일치", "이상일때", "이하일때"}));
            QCOMPARE(conditions->currentText(), QStringLiteral("일치"));
            QCOMPARE(value->text(), QStringLiteral("숫자"));
            // The word box's Tag property reads "1" for a number part and "0" for a text part.
            QCOMPARE(word->property("Tag").toString(), QStringLiteral("1"));
            QVERIFY(word->isEnabled());
            const QColor ghostedTicked = partRow(form, 0, "메일사이즈")->foreground(0).color();
            // The ticked exclusive part is drawn in a dimmed red: not pure red, but redder than it
            // is green.
            QVERIFY(ghostedTicked != QColor(255, 0, 0) &&
                    ghostedTicked.red() > ghostedTicked.green());
            // 파일갯수 is no longer drawn black while 메일사이즈 is ticked.
            QVERIFY(partRow(form, 0, "파일갯수")->foreground(0).color() != QColor(0, 0, 0));
            QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("filter_wizard_number_part"))
                         .isEmpty());

            // A combinable part clears the exclusive one and ends the dimming.
            userTick(form, 0, "메일제목");
            QCOMPARE(tickedParts(form, 0), QStringList{"메일제목"});
            QCOMPARE(partRow(form, 0, "메일제목")->foreground(0).color(), QColor(255, 0, 0));
            QCOMPARE(partRow(form, 0, "파일갯수")->foreground(0).color(), QColor(0, 0, 0));
            QCOMPARE(itemsOf(conditions), (QStringList{"일치", "포함", "공백"}));
            QCOMPARE(value->text(), QStringLiteral("문자열"));
            QCOMPARE(word->property("Tag").toString(), QStringLiteral("0"));

            // Choosing "공백" takes the word away; "일치" gives it back.
            word->setText(QStringLiteral("지워짐"));
            conditions->setCurrentIndex(conditions->findText(QStringLiteral("공백")));
            QVERIFY(!word->isEnabled());
            // The typed text is cleared, not only disabled.
            QCOMPARE(word->text(), QString());
            conditions->setCurrentIndex(conditions->findText(QStringLiteral("일치")));
            QVERIFY(word->isEnabled());

            // Levels and yes/no take no word.
            word->setText(QStringLiteral("x"));
            // Its three levels take no word: the typed x is cleared and the box disabled.
            userTick(form, 0, "메일중요도");
            QCOMPARE(itemsOf(conditions), (QStringList{"상", "중", "하"}));
            QCOMPARE(conditions->currentText(), QStringLiteral("상"));
            QVERIFY(!word->isEnabled());
            QCOMPARE(word->text(), QString());
            QCOMPARE(value->text(), QString());
            // Ticking 답장요구 leaves it as the only ticked part, with yes and no as its conditions.
            userTick(form, 0, "답장요구");
            QCOMPARE(tickedParts(form, 0), QStringList{"답장요구"});
            QCOMPARE(itemsOf(conditions), (QStringList{"예", "아니요"}));
            QVERIFY(!word->isEnabled());
            // Unticking it keeps its condition list.
            userTick(form, 0, "답장요구");
            QCOMPARE(tickedParts(form, 0), QStringList());
            QCOMPARE(itemsOf(conditions), (QStringList{"예", "아니요"}));

            // The second condition has lists of its own.
            QCOMPARE(itemsOf(control<QComboBox>(form, "cbCondition_1")),
                     (QStringList{"일치", "포함", "공백"}));

            // Deleting the mail at once needs no folder.
            selectText(form, "cbProcess", QStringLiteral("바로삭제"));
            // With 바로삭제 the folder box and its button are both unusable; another process choice
            // brings them back.
            QVERIFY(!control<QLineEdit>(form, "tbFolder")->isEnabled());
            QVERIFY(!control<PLImageButton>(form, "cmdFolder")->isUsable());
            selectText(form, "cbProcess", QStringLiteral("첨부삭제"));
            QVERIFY(control<QLineEdit>(form, "tbFolder")->isEnabled());
            QVERIFY(control<PLImageButton>(form, "cmdFolder")->isUsable());

            // The second tab follows the box.
            control<QCheckBox>(form, "cbExpand")->setChecked(true);
            QVERIFY(tabs(form)->isTabEnabled(2));
            control<QCheckBox>(form, "cbExpand")->setChecked(false);
            QVERIFY(!tabs(form)->isTabEnabled(2));
            press(form, "cmdCancel");
        });
        // The wizard was only cancelled, so no rule was stored.
        QCOMPARE(liveRules(*rules_), QStringList());
    }

    // The folder picker: a store's top and a folder of contacts are refused
    // with their messages and the picker comes back; a cancel keeps the
    // folder chosen before.
    void folderChoiceRefusesTopAndNonMailFolders() {
        // The picker answers in order: the top folder and then contacts, each refused with a box
        // and the picker reopened; then 광고함 is taken, and the cancel is for the detail tab's
        // button, four picks in all.
        model::ScriptedFolderPicker picker;
        picker.expectFolder(topFolder_);
        picker.expectFolder(engine::OutlookNameSpace->GetDefaultFolder(model::olFolderContacts));
        picker.expectFolder(adFolder_);
        picker.expectCancel();
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("최상위 폴더는 선택할 수 없습니다."));
        boxes.expect(gui::vbOK, QStringLiteral("메일폴더함이 아닙니다.다시 선택해주세요"));
        const QString adPath = engine::GetFolderPath(adFolder_);
        showNew(vb::True, [&](FilterWizardForm* form) {
            press(form, "cmdFindFolder");
            QCOMPARE(control<QLineEdit>(form, "tbMoveFolder")->text(), adPath);
            // Picking from the simple tab fills the detail tab's folder box too.
            QCOMPARE(control<QLineEdit>(form, "tbFolder")->text(), adPath);
            // The box shows the path, while its Tag property holds the folder's EntryID, the value
            // a stored rule keeps.
            QCOMPARE(control<QLineEdit>(form, "tbFolder")->property("Tag").toString(),
                     adFolder_->EntryID());
            tabs(form)->setCurrentIndex(1);
            press(form, "cmdFolder");  // cancelled
            QCOMPARE(control<QLineEdit>(form, "tbFolder")->text(), adPath);
            // The cancelled pick keeps the earlier folder in both boxes.
            QCOMPARE(control<QLineEdit>(form, "tbMoveFolder")->property("Tag").toString(),
                     adFolder_->EntryID());
            QVERIFY(
                !testsupport::GrabPicture(form, QStringLiteral("filter_wizard_folder")).isEmpty());
            press(form, "cmdCancel");
        });
        QVERIFY2(picker.failures().isEmpty(), qPrintable(picker.failures().join(u'\n')));
        QCOMPARE(picker.picks(), 4);
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(u'\n')));
        for (const gui::ShownBox& box : boxes.shown()) {
            // Unlike the refusals of a rule, these boxes have no title and the plain OK style.
            QCOMPARE(box.style, int(gui::vbOKOnly));
            QCOMPARE(box.title, QString());
        }
    }

    // A two-part block rule made in the wizard: stored with its parts in
    // list order, shown in the view, written to the file as the record
    // format says, and judged by the engine on the next mails.
    void madeBlockRuleJudgesTheNextMail() {
        model::ScriptedFolderPicker picker;
        // One pick, answered with 광고함, for the detail tab's folder button.
        picker.expectFolder(adFolder_);
        const int result = showNew(vb::True, [&](FilterWizardForm* form) {
            control<QLineEdit>(form, "tbWord_0")->setText(QStringLiteral("대출"));
            tabs(form)->setCurrentIndex(1);  // the part and the word come along
            QCOMPARE(control<QLineEdit>(form, "tbWord_1")->text(), QStringLiteral("대출"));
            // 메일제목 came over from the simple tab, so ticking 보낸사람이메일 gives two parts, listed in
            // the part list's order rather than the order of ticking.
            userTick(form, 0, "보낸사람이메일");
            QCOMPARE(tickedParts(form, 0), (QStringList{"보낸사람이메일", "메일제목"}));
            selectText(form, "cbProcess", QStringLiteral("첨부삭제"));
            press(form, "cmdFolder");
            control<QCheckBox>(form, "cbExpand")->setChecked(true);
            tabs(form)->setCurrentIndex(2);
            // The second list starts with 메일제목 ticked; this tick removes it, leaving 메일본문 alone.
            userTick(form, 1, "메일제목");
            userTick(form, 1, "메일본문");
            control<QLineEdit>(form, "tbWord_2")->setText(QStringLiteral("무료"));
            QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("filter_wizard_two_part"))
                         .isEmpty());
            press(form, "cmdOK");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY2(picker.failures().isEmpty(), qPrintable(picker.failures().join(u'\n')));

        // Kind 0 for block, parts 2,8, condition 1 (contains), second part 9 with 무료, process 2
        // for 첨부삭제, the picked folder's EntryID, and -1 (True) for flag, use and expand; flag is
        // -1 for each detailed rule in these tests and 0 for a simple one.
        const QString made = QStringLiteral(
                                 "kind 0 grade 0 [2,8] cond 1 [대출] [9] cond2 1 [무료] process 2 "
                                 "folder [%1] comment [] flag -1 use -1 expand -1 count 0")
                                 .arg(adFolder_->EntryID());
        QCOMPARE(liveRules(*rules_), QStringList{made});
        // O shows the additional search in use; the tag 0 is the rule's number, the first in an
        // empty list.
        QCOMPARE(rowsOf(*view_), QStringList{"대출|:보낸사람이메일:메일제목|O|0 #0"});
        QCOMPARE(rulesOnDisk(), QStringList{made});

        // Both parts must hit.
        QCOMPARE(judge(formtest::FormProfile::message("대출 안내", "Kim <kim@example.com>",
                                                      "무료 상담\n")),
                 std::make_pair(true, QStringLiteral("광고함")));
        QCOMPARE(
            judge(formtest::FormProfile::message("대출 안내", "Kim <kim@example.com>", "상담\n")),
            std::make_pair(false, QStringLiteral("받은 편지함")));
    }

    // Rules on counts and on the importance, one with a number word and one
    // with none, catch exactly the mails they describe.
    void countAndImportanceRulesJudgeTheNextMail() {
        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             tabs(form)->setCurrentIndex(1);
                             // 받는사람 수 is stored as part 22, with condition 5 for 이상일때 and the word
                             // 3.
                             userTick(form, 0, "받는사람 수");
                             selectText(form, "cbCondition_0", QStringLiteral("이상일때"));
                             control<QLineEdit>(form, "tbWord_1")->setText(QStringLiteral("3"));
                             press(form, "cmdOK");
                         }),
                 int(QDialog::Accepted));
        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             tabs(form)->setCurrentIndex(1);
                             // 메일중요도 is part 15; its first level, 상, is condition 7 and takes no
                             // word.
                             userTick(form, 0, "메일중요도");
                             press(form, "cmdOK");
                         }),
                 int(QDialog::Accepted));
        QCOMPARE(rowsOf(*view_), (QStringList{"3|:받는사람 수|X|0 #0", "|:메일중요도|X|0 #1"}));
        // Both rules keep [8] and cond2 1, the untouched second list's preset, although expand is
        // 0.
        QCOMPARE(rulesOnDisk(),
                 (QStringList{"kind 0 grade 0 [22] cond 5 [3] [8] cond2 1 [] process 0 folder [] "
                              "comment [] flag -1 use -1 expand 0 count 0",
                              "kind 0 grade 0 [15] cond 7 [] [8] cond2 1 [] process 0 folder [] "
                              "comment [] flag -1 use -1 expand 0 count 0"}));

        // Three addresses in To meet "3 or more".
        const std::string many =
            "MIME-Version: 1.0\nTo: a@example.org, b@example.org, "
            "c@example.org\n";
        QCOMPARE(judge(formtest::FormProfile::message("hello", "Kim <kim@example.com>", "Hello.\n",
                                                      many))
                     .first,
                 true);
        // High importance meets the level rule; normal importance meets neither rule, and that
        // mail stays in the Inbox.
        QCOMPARE(judge(formtest::FormProfile::message("hello", "Kim <kim@example.com>", "Hello.\n",
                                                      "Importance: high\n"))
                     .first,
                 true);
        QCOMPARE(judge(formtest::FormProfile::message("hello", "Kim <kim@example.com>", "Hello.\n",
                                                      "Importance: normal\n")),
                 std::make_pair(false, QStringLiteral("받은 편지함")));
    }

    // A simple pass rule lets a sender's mail past a block rule that would
    // have caught it.
    void madePassRuleLetsTheMailThrough() {
        // A simple block rule on subject part 8 containing 광고, added without a view; as rule 0 it
        // makes the pass rule below rule 1.
        lists::AddFilter(0, "8", 1, "광고", "", vb::True, nullptr);
        const auto blocked =
            judge(formtest::FormProfile::message("(광고) 세일", "Park <park@shop.example>"));
        QCOMPARE(blocked.first, true);

        QCOMPARE(showNew(vb::False,
                         [](FilterWizardForm* form) {
                             selectText(form, "cbProperty", QStringLiteral("보낸사람이메일"));
                             selectText(form, "cbDCondition", QStringLiteral("단어와 일치하면"));
                             control<QLineEdit>(form, "tbWord_0")
                                 ->setText(QStringLiteral("park@shop.example"));
                             press(form, "cmdOK");
                         }),
                 int(QDialog::Accepted));
        // view_ holds only the pass rule's row, with tag 1, because the block rule was added
        // without one.
        QCOMPARE(rowsOf(*view_), QStringList{"park@shop.example|:보낸사람이메일|X|0 #1"});
        // value(1) is the pass rule: kind 1, part 2, condition 2 for 단어와 일치하면, and flag 0 for a
        // simple rule.
        QCOMPARE(rulesOnDisk().value(1),
                 QStringLiteral("kind 1 grade 0 [2] cond 2 [park@shop.example] [] cond2 0 [] "
                                "process 0 folder [] comment [] flag 0 use -1 expand 0 count 0"));
        // The mail the block rule caught now stays in the Inbox, because the pass rule lets it
        // through.
        QCOMPARE(judge(formtest::FormProfile::message("(광고) 세일", "Park <park@shop.example>")),
                 std::make_pair(false, QStringLiteral("받은 편지함")));
    }

    // A rule opened for editing shows what it holds, and OK without a change
    // stores it unchanged; a change reaches the rule and its row, and the hit
    // count stays.
    void editRoundTrips() {
        // In AddFilterData's order: parts 2,9 containing 대출, second part 11 at 5000 or more
        // (condition 5), process 2 for 첨부삭제, the 광고함 folder, flag and expand True, use False, and
        // hit count 7.
        const int16_t number =
            rules_->AddFilterData(0, 0, "2,9", "대출", 1, "11", "5000", 5, 2, adFolder_->EntryID(),
                                  "", vb::True, vb::False, vb::True, 7);
        lists::LoadFilterList(0, view_.get());
        const QString before = describe(*rules_, number);

        QCOMPARE(
            showEdit(
                vb::True, number,
                [&](FilterWizardForm* form) {
                    QTabWidget* tab = tabs(form);
                    // A detailed rule opens on the detail tab with the simple tab disabled; the
                    // third tab is usable because expand is set.
                    QCOMPARE(tab->currentIndex(), 1);
                    QVERIFY(!tab->isTabEnabled(0));
                    QVERIFY(tab->isTabEnabled(2));
                    // Parts 2,9 tick 보낸사람이메일 and 메일본문; part 11 ticks 메일사이즈 in the second list.
                    QCOMPARE(tickedParts(form, 0), (QStringList{"보낸사람이메일", "메일본문"}));
                    QCOMPARE(tickedParts(form, 1), QStringList{"메일사이즈"});
                    QCOMPARE(control<QComboBox>(form, "cbCondition_0")->currentText(),
                             QStringLiteral("포함"));
                    QCOMPARE(control<QComboBox>(form, "cbCondition_1")->currentText(),
                             QStringLiteral("이상일때"));
                    QCOMPARE(control<QLineEdit>(form, "tbWord_1")->text(), QStringLiteral("대출"));
                    QCOMPARE(control<QLineEdit>(form, "tbWord_2")->text(), QStringLiteral("5000"));
                    QVERIFY(control<QCheckBox>(form, "cbExpand")->isChecked());
                    QCOMPARE(control<QComboBox>(form, "cbProcess")->currentText(),
                             QStringLiteral("첨부삭제"));
                    QCOMPARE(control<QLineEdit>(form, "tbFolder")->text(),
                             engine::GetFolderPath(adFolder_));
                    // use False shows as an unticked cbUse.
                    QVERIFY(!control<QCheckBox>(form, "cbUse")->isChecked());
                    QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("filter_wizard_edit"))
                                 .isEmpty());
                    press(form, "cmdOK");
                }),
            int(QDialog::Accepted));
        // OK with nothing changed stores the same fields, hit count 7 included.
        QCOMPARE(describe(*rules_, number), before);

        QCOMPARE(showEdit(vb::True, number,
                          [](FilterWizardForm* form) {
                              control<QLineEdit>(form, "tbWord_1")->setText(QStringLiteral("대부"));
                              control<QCheckBox>(form, "cbUse")->setChecked(true);
                              control<QCheckBox>(form, "cbExpand")->setChecked(false);
                              press(form, "cmdOK");
                          }),
                 int(QDialog::Accepted));
        // Word, use and expand follow the edit; the second condition stays stored even though
        // expand is off, and the count stays 7.
        QCOMPARE(describe(*rules_, number),
                 QStringLiteral("kind 0 grade 0 [2,9] cond 1 [대부] [11] cond2 5 [5000] "
                                "process 2 folder [%1] comment [] flag -1 use -1 expand 0 "
                                "count 7")
                     .arg(adFolder_->EntryID()));
        // The row now shows X because expand is off; it keeps count 7 and tag 0.
        QCOMPARE(rowsOf(*view_), QStringList{"대부|:보낸사람이메일:메일본문|X|7 #0"});
        // A rule in use is drawn in the list's in-use colour.
        QCOMPARE(view_->topLevelItem(0)->foreground(0).color(), lists::kRuleInUseColor);
        QCOMPARE(rulesOnDisk(), QStringList{describe(*rules_, number)});
    }

    // A simple rule opens on the simple tab; a folder that is gone shows the
    // default spam folder (block) or the Inbox (pass), and OK stores it.
    void editOfASimpleRuleWithAFolderThatIsGone() {
        // A simple block rule with an exact match (condition 2) of 경품 on part 9, whose folder
        // names no folder in the store.
        const int16_t block =
            rules_->AddFilterData(0, 0, "9", "경품", 2, "", "", 0, 0, "no-such-folder", "",
                                  vb::False, vb::True, vb::False, 0);
        const int16_t pass = rules_->AddFilterData(1, 0, "2", "boss@example.com", 2, "", "", 0, 0,
                                                   "", "", vb::False, vb::True, vb::False, 0);
        QCOMPARE(showEdit(vb::True, block,
                          [](FilterWizardForm* form) {
                              // Flag False opens the rule on the simple tab, with that tab
                              // enabled.
                              QCOMPARE(tabs(form)->currentIndex(), 0);
                              QVERIFY(tabs(form)->isTabEnabled(0));
                              QCOMPARE(control<QComboBox>(form, "cbProperty")->currentText(),
                                       QStringLiteral("메일본문"));
                              QCOMPARE(control<QComboBox>(form, "cbDCondition")->currentText(),
                                       QStringLiteral("단어와 일치하면"));
                              QCOMPARE(control<QLineEdit>(form, "tbWord_0")->text(),
                                       QStringLiteral("경품"));
                              QCOMPARE(control<QLineEdit>(form, "tbMoveFolder")->text(),
                                       engine::GetFolderPath(engine::DefaultSpamFolder));
                              press(form, "cmdOK");
                          }),
                 int(QDialog::Accepted));
        rules_->GetFilterByNumber(block);
        // OK stores the shown spam folder's EntryID in place of the missing one, and the rule
        // stays simple.
        QCOMPARE(rules_->Filter_Folder(), engine::DefaultSpamFolder->EntryID());
        QCOMPARE(rules_->Filter_Flag(), vb::False);

        auto inbox = engine::OutlookNameSpace->GetDefaultFolder(model::olFolderInbox);
        QCOMPARE(showEdit(vb::False, pass,
                          [&](FilterWizardForm* form) {
                              QCOMPARE(form->windowTitle(), QStringLiteral("통과 규칙"));
                              QCOMPARE(control<QLineEdit>(form, "tbMoveFolder")->text(),
                                       engine::GetFolderPath(inbox));
                              press(form, "cmdOK");
                          }),
                 int(QDialog::Accepted));
        rules_->GetFilterByNumber(pass);
        QCOMPARE(rules_->Filter_Folder(), inbox->EntryID());
    }

    // Keys alone: type the word, Return stores; a detailed rule is reached
    // with Ctrl+Tab, its parts ticked with the arrows and Space.
    void keyboardAloneMakesRules() {
        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             QApplication::setActiveWindow(form);
                             // The word box has the focus when the wizard opens, so typing goes
                             // straight into it.
                             QCOMPARE(QApplication::focusWidget(),
                                      static_cast<QWidget*>(control<QLineEdit>(form, "tbWord_0")));
                             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("free"));
                             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                         }),
                 int(QDialog::Accepted));
        // Return stores a simple rule with the typed word on the default part, 메일제목.
        QCOMPARE(rowsOf(*view_), QStringList{"free|:메일제목|X|0 #0"});

        QCOMPARE(showNew(vb::True,
                         [](FilterWizardForm* form) {
                             QApplication::setActiveWindow(form);
                             auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                                 QTest::keyClick(QApplication::focusWidget(), k, m);
                             };
                             key(Qt::Key_Tab, Qt::ControlModifier);  // to "자세한 설정"
                             QCOMPARE(tabs(form)->currentIndex(), 1);
                             // Tab until the first part list has the focus, however many controls
                             // come before it.
                             while (QApplication::focusWidget() != partList(form, 0))
                                 key(Qt::Key_Tab);
                             // Home makes the first row, 보낸사람이메일, current.
                             key(Qt::Key_Home);
                             key(Qt::Key_Space);  // 보낸사람이메일
                             // Seven rows down from the first is the eighth row, 메일제목.
                             for (int i = 0; i < 7; ++i) key(Qt::Key_Down);
                             key(Qt::Key_Space);  // 메일제목, ticked by the tab change, off
                             key(Qt::Key_Tab);    // to the condition
                             // Up from the preset 포함 selects 일치, which is condition 2.
                             key(Qt::Key_Up);     // 일치
                             key(Qt::Key_Tab);    // to the word
                             QTest::keyClicks(QApplication::focusWidget(),
                                              QStringLiteral("spam@x.org"));
                             key(Qt::Key_Return);
                         }),
                 int(QDialog::Accepted));
        // The second rule made in this test, number 1: part 2 only, condition 2, and flag True as
        // for a detailed rule.
        rules_->GetFilterByNumber(1);
        QCOMPARE(rules_->Filter_Property(), QStringLiteral("2"));
        QCOMPARE(rules_->Filter_Condition(), uint8_t(2));
        QCOMPARE(rules_->Filter_Word(), QStringLiteral("spam@x.org"));
        QCOMPARE(rules_->Filter_Flag(), vb::True);
    }

    // Tab walks each tab's controls in reading order, then the common ones.
    void tabWalksTheControlsInOrder() {
        QStringList simpleWalk, detailWalk;
        showNew(vb::True, [&](FilterWizardForm* form) {
            QApplication::setActiveWindow(form);
            auto walk = [&](QStringList& names) {
                // Walks until the focus returns to where it started, at most 40 steps, recording
                // each control's object name.
                const QWidget* start = QApplication::focusWidget();
                do {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    names << QApplication::focusWidget()->objectName();
                } while (QApplication::focusWidget() != start && names.size() < 40);
            };
            walk(simpleWalk);
            tabs(form)->setCurrentIndex(1);
            // The detail walk starts on the first part list, given the focus by hand.
            partList(form, 0)->setFocus(Qt::TabFocusReason);
            walk(detailWalk);
            press(form, "cmdCancel");
        });
        // Each walk ends on its starting control: tbWord_0 on the simple tab and lvProperty_0 on
        // the detail tab.
        QCOMPARE(simpleWalk, (QStringList{"cbDCondition", "tbMoveFolder", "cmdFindFolder", "cbUse",
                                          "lbDetailHelp", "cmdOK", "cmdCancel",
                                          "qt_tabwidget_tabbar", "cbProperty", "tbWord_0"}));
        QCOMPARE(detailWalk, (QStringList{"cbCondition_0", "tbWord_1", "cbExpand", "cbProcess",
                                          "tbFolder", "cmdFolder", "cbUse", "lbDetailHelp", "cmdOK",
                                          "cmdCancel", "qt_tabwidget_tabbar", "lvProperty_0"}));
    }

    // "자세히 >>" opens the help pop-up, from the keyboard too.
    void detailHelpOpensThePopUp() {
        // The driver answers the wizard and, later, the help pop-up opened from inside it.
        testsupport::ModalDialogDriver driver;
        bool helpShown = false;
        bool cancelled = false;
        driver.answerNext<FilterWizardForm>([&](FilterWizardForm* form) {
            // The pop-up is modal in its turn: open it once this answer is done,
            // so that the driver can answer it too.
            QTimer::singleShot(0, form, [&, form] {
                QApplication::setActiveWindow(form);
                auto* help = control<QLabel>(form, "lbDetailHelp");
                help->setFocus(Qt::TabFocusReason);
                QTest::keyClick(help, Qt::Key_Return);
                // Reached only after the modal help pop-up has been answered and closed.
                cancelled = true;
                press(form, "cmdCancel");
            });
        });
        driver.answerNext<PrivateHelpForm>([&](PrivateHelpForm* help) {
            helpShown = true;
            // Closing the pop-up returns control to the wizard's timer callback.
            help->pbClose->click();
        });
        FilterWizardForm* wizard = gui::Load<FilterWizardForm>();
        wizard->SetInsertFilter(vb::True, 0, view_.get());
        // Rejected because the timer callback pressed Cancel.
        QCOMPARE(gui::ShowModal(wizard), int(QDialog::Rejected));
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'\n')));
        QVERIFY(helpShown);
        QVERIFY(cancelled);
    }

    // Nobody to answer on an offscreen screen: nothing is stored, and the
    // next use starts afresh.
    void headlessItIsCancelled() {
        FilterWizardForm* wizard = gui::Load<FilterWizardForm>();
        // No driver answers here, so ShowModal gives Rejected for this edit of rule 0 in an empty
        // list.
        wizard->SetEditFilterInfo(vb::True, 0, 0, view_.get());
        QCOMPARE(gui::ShowModal(wizard), int(QDialog::Rejected));
        // A second Load gives a wizard that opens a new rule on the simple tab, keeping nothing
        // from the edit.
        wizard = gui::Load<FilterWizardForm>();
        wizard->SetInsertFilter(vb::True, 0, view_.get());
        QCOMPARE(wizard->findChild<QTabWidget*>(QStringLiteral("FilterTab"))->currentIndex(), 0);
        QCOMPARE(liveRules(*rules_), QStringList());
    }
};

// Runs each private slot as a test, with init and cleanup around each one.
QTEST_MAIN(FilterWizardFormTest)
#include "filter_wizard_form_qtest.moc"
