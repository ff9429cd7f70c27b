// The options page and the frame every page shares: the tree, OK storing into
// the settings in memory, Cancel leaving them, the page switch, the guide.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "PelorinCommon/guide_forms.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/core/paths.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_support.h"

using settings::OptionForm;
using namespace settingstest;

namespace {

// The help file beside the add-in while it lives.
class HelpFile {
public:
    // Creates the add-in directory if needed and writes pelorin.chm. The destructor deletes it, so
    // the file exists only in the scope that declares a HelpFile.
    HelpFile() {
        std::filesystem::create_directories(platform::paths::appDir());
        std::ofstream(path_) << "help";
    }
    ~HelpFile() { std::filesystem::remove(path_); }

private:
    // The path under platform::paths::appDir() that the tests expect the help button to open.
    std::filesystem::path path_ = platform::paths::appDir() / "pelorin.chm";
};

}  // namespace

// Covers the options page and the frame shared by every page. init() saves the eight box settings
// and the update term, and cleanup() unloads the forms and then writes them back.
class OptionFormTest : public QObject {
    Q_OBJECT

    struct BoxSetting {
        // Object name of a checkbox on the page, paired with the setting it stores into.
        const char* box;
        engine::VbBool* setting;
    };
    // The eight box/setting pairs. okStoresEveryBoxAndTheTerm() ticks them all and checks each
    // one.
    const std::vector<BoxSetting> boxes_ = {
        {"cbFriendAsk", &engine::Option_ToFriend_Ask},
        {"cbSpammerAsk", &engine::Option_ToSpammer_Ask},
        {"cbFilteringAsk", &engine::Option_Filtering_Ask},
        {"cbToBlockAsk", &engine::Option_ToBlock_Ask},
        {"cbSendWarnAsk", &engine::Option_Mail_Ask},
        {"cbUpdatePopup", &engine::Option_Update_Popup},
        {"cbNewMailAsk", &engine::Option_NewMail_Ask},
        {"cbFilteringAutoClose", &engine::Option_Filtering_AutoClose}};
    // Same order as boxes_; cleanup() restores by index.
    std::vector<engine::VbBool> saved_;
    int16_t savedTerm_ = 0;

    OptionForm* open() {
        return static_cast<OptionForm*>(settings::LoadPage(QStringLiteral("M_Option")));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        saved_.clear();
        for (const auto& b : boxes_) saved_.push_back(*b.setting);
        savedTerm_ = engine::Option_Update_Term;
    }
    void cleanup() {
        gui::UnloadAllForms();
        for (size_t n = 0; n < boxes_.size(); ++n) *boxes_[n].setting = saved_[n];
        engine::Option_Update_Term = savedTerm_;
    }

    void frameShowsTheTenPagesWithItsOwnNodeSelected() {
        OptionForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("환경설정"));
        QCOMPARE(control<QLabel>(page, "lbTitle")->text(),
                 QStringLiteral("펠로린의 기능을 사용할때, 유용한 확인창 등 "));
        QCOMPARE(control<QLabel>(page, "lbTitle2")->text(),
                 QStringLiteral("여러가지 UI 에 대한 설정을 합니다."));
        auto* tree = control<QTreeWidget>(page, "MenuTree");
        QStringList walked;
        // Walks the tree depth-first, recording each node as key=text, so both order and nesting
        // count.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            walked << gui::treeview::KeyOf(*it) + u'=' + (*it)->text(0);
        QCOMPARE(walked, (QStringList{"M_Filter=필터설정", "M_Filter_Grade=온라인필터",
                                      "M_Filter_Email=친구/스패머", "M_Filter_Private=개인필터",
                                      "M_Filter_Special=특수필터", "M_Option=환경설정",
                                      "M_Filter_Process=스팸처리", "M_Option_Inspector=감시폴더",
                                      "M_Option_Spam=스팸폴더", "M_Option_Warn=경고메일"}));
        // The page's own node is the current item.
        QCOMPARE(gui::treeview::KeyOf(tree->currentItem()), QStringLiteral("M_Option"));
        QVERIFY(tree->topLevelItem(0)->font(0).bold());
        QVERIFY(tree->topLevelItem(1)->isExpanded());
        QCOMPARE(control<QLabel>(page, "lbNotice")->text().contains(QStringLiteral("공지 사항")),
                 true);
        QVERIFY(control<QWidget>(page, "cmdCancel"));
        auto* term = control<QComboBox>(page, "cbUpdateTerm");
        QStringList terms;
        for (int n = 0; n < term->count(); ++n) terms << term->itemText(n);
        // The term list offered. A stored term selects the entry with the matching number of days.
        QCOMPARE(terms, (QStringList{"1일", "2일", "3일", "5일", "7일", "10일"}));
        page->ShowPage();
        testsupport::GrabPicture(page, QStringLiteral("settings_option_form"));
    }

    void okStoresEveryBoxAndTheTerm() {
        for (const auto& b : boxes_) *b.setting = vb::True;
        engine::Option_Update_Term = 7;
        OptionForm* page = open();
        auto* term = control<QComboBox>(page, "cbUpdateTerm");
        // Term 7 selects the "7일" entry.
        QCOMPARE(term->currentText(), QStringLiteral("7일"));
        for (const auto& b : boxes_) QVERIFY2(control<QCheckBox>(page, b.box)->isChecked(), b.box);
        // Cleared, grey and ticked boxes: only the ticked one counts.
        control<QCheckBox>(page, "cbFriendAsk")->setCheckState(Qt::Unchecked);
        control<QCheckBox>(page, "cbSpammerAsk")->setTristate(true);
        control<QCheckBox>(page, "cbSpammerAsk")->setCheckState(Qt::PartiallyChecked);
        // Picking "10일" must store 10.
        term->setCurrentIndex(term->findText(QStringLiteral("10일")));
        page->show();
        // Return anywhere on the page is OK.
        QTest::keyClick(control<QCheckBox>(page, "cbNewMailAsk"), Qt::Key_Return);
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<OptionForm>());
        QCOMPARE(engine::Option_ToFriend_Ask, vb::False);
        // A partly checked box is stored as vb::False.
        QCOMPARE(engine::Option_ToSpammer_Ask, vb::False);
        QCOMPARE(engine::Option_Filtering_AutoClose, vb::True);
        // The term is stored as the number from the chosen entry.
        QCOMPARE(engine::Option_Update_Term, int16_t(10));
    }

    void cancelAndTheCloseBoxLeaveTheSettings() {
        engine::Option_NewMail_Ask = vb::True;
        engine::Option_Update_Term = 3;
        // The same edits are dropped each way: the Cancel button, the close box and Escape.
        for (const char* how : {"cmdCancel", "close", "escape"}) {
            OptionForm* page = open();
            page->show();
            control<QCheckBox>(page, "cbNewMailAsk")->setChecked(false);
            control<QComboBox>(page, "cbUpdateTerm")->setCurrentIndex(0);
            if (QByteArray(how) == "close")
                page->close();
            else if (QByteArray(how) == "escape")
                QTest::keyClick(control<QCheckBox>(page, "cbNewMailAsk"), Qt::Key_Escape);
            else
                press(page, how);
            letClosedPagesGo();
            // how is passed as the failure message so a failure names the way that left a page
            // loaded.
            QVERIFY2(!gui::Loaded<OptionForm>(), how);
            QCOMPARE(engine::Option_NewMail_Ask, vb::True);
            QCOMPARE(engine::Option_Update_Term, int16_t(3));
        }
    }

    void aTermOfNoEntrySelectsNothingAndStaysStored() {
        engine::Option_Update_Term = 4;
        OptionForm* page = open();
        // Term 4 has no entry, so no entry is selected.
        QCOMPARE(control<QComboBox>(page, "cbUpdateTerm")->currentIndex(), -1);
        page->cmdOK_Click();
        // With nothing selected, OK keeps the stored term instead of overwriting it.
        QCOMPARE(engine::Option_Update_Term, int16_t(4));
        // Closed and not yet gone: a second OK (MainForm's, for the page it
        // replaces) stores nothing again.
        engine::Option_NewMail_Ask = vb::False;
        page->cmdOK_Click();
        QCOMPARE(engine::Option_NewMail_Ask, vb::False);
    }

    void ownNodeChangesNothing() {
        OptionForm* page = open();
        page->show();
        engine::Option_NewMail_Ask = vb::True;
        control<QCheckBox>(page, "cbNewMailAsk")->setChecked(false);
        // Clicking the page's own node neither reloads the page nor stores the cleared box.
        clickNode(page, QStringLiteral("M_Option"));
        letClosedPagesGo();
        QCOMPARE(gui::Loaded<OptionForm>(), page);
        QVERIFY(page->isVisible());
        QCOMPARE(engine::Option_NewMail_Ask, vb::True);
    }

    void helpAndSpamReportGoToTheDesktopOpenerAndLeaveThePageOpen() {
        const HelpFile help;
        OptionForm* page = open();
        page->show();
        QStringList started;
        // For the scope's lifetime, programs are started through this lambda, which records the
        // program and its arguments and reports success.
        engine::ShellOpenerScope opener([&](const QString& program, const QStringList& args) {
            started << program + u' ' + args.join(u' ');
            return true;
        });
        press(page, "cmdHelp");
        press(page, "cmdCop");
        QCOMPARE(started.size(), 2);
        // Help opens the help file's path.
        QVERIFY2(started[0].endsWith(QStringLiteral("pelorin.chm")), qPrintable(started[0]));
        // The spam report opens an http address through xdg-open.
        QVERIFY2(started[1].startsWith(QStringLiteral("xdg-open http")), qPrintable(started[1]));
        letClosedPagesGo();
        // Neither button closes the page.
        QCOMPARE(gui::Loaded<OptionForm>(), page);
    }

    // Without the help file, or without a program that opens it or the
    // report page, each button says what happened instead of doing nothing.
    void helpAndSpamReportSayWhenTheyCannotOpen() {
        OptionForm* page = open();
        page->show();
        // Sets what the recording opener reports. It is flipped to false to test the failed-start
        // message.
        bool opens = true;
        QStringList started;
        engine::ShellOpenerScope opener([&](const QString& program, const QStringList& args) {
            started << program + u' ' + args.join(u' ');
            return opens;
        });
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, QStringLiteral("도움말 파일을 찾을 수 없습니다."));
        press(page, "cmdHelp");
        // With no help file, nothing is started; only the message box appears.
        QVERIFY(started.isEmpty());
        {
            const HelpFile help;
            // Now the file exists but starting it fails, which gives a different message.
            opens = false;
            boxes.expect(gui::vbOK, QStringLiteral("도움말 파일을 열 수 없었습니다."));
            press(page, "cmdHelp");
        }
        boxes.expect(gui::vbOK, QStringLiteral("웹 브라우저를 실행할 수 없어"));
        press(page, "cmdCop");
        // Two starts were tried: the help file on its second press and the report page.
        QCOMPARE(started.size(), 2);
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(u'\n')));
        QCOMPARE(boxes.shown().size(), size_t(3));
        // The report's box names the page, so the user can open it by hand.
        QVERIFY(boxes.shown()[2].prompt.contains(QStringLiteral("speam_report.jsp")));
        letClosedPagesGo();
        QCOMPARE(gui::Loaded<OptionForm>(), page);
    }

    void guideStoresAndClosesThePageFirst() {
        engine::Option_NewMail_Ask = vb::True;
        OptionForm* page = open();
        page->show();
        control<QCheckBox>(page, "cbNewMailAsk")->setChecked(false);
        // The guide's first page comes up and is closed, which ends the guide.
        host::Util = std::make_unique<PelorinUtil>();
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbYes, QStringLiteral("펠로린 가이드를 종료하시겠습니까?"));
        // Afterwards the spam folders are set up, and this test has no mailbox.
        boxes.expect(gui::vbOK, QStringLiteral("스팸함을 생성할 수 없습니다."));
        testsupport::ModalDialogDriver driver;
        bool stored = false;
        // Runs when the guide's first page comes up. It records whether the cleared box was
        // already stored, which proves the page stored before the guide opened.
        driver.answerNext<GuideForm1>([&](GuideForm1* guide) {
            stored = engine::Option_NewMail_Ask == vb::False;
            guide->close();
        });
        // The press returns only after the modal guide has been closed.
        press(page, "cmdGuide");
        host::Util.reset();
        QVERIFY(stored);
        letClosedPagesGo();
        // The options page is closed as well as stored.
        QVERIFY(!gui::Loaded<OptionForm>());
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
    }
};

QTEST_MAIN(OptionFormTest)
#include "option_form_qtest.moc"
