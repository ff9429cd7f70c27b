// The settings pages inside the mail-client program (headless, in this
// process): an entry or a rule edited through a page judges the next mail
// delivered by another process; a switch of the filter-use or special-rules
// page, the grade and the spam processing chosen act on the next mail; the
// files on disk hold what the pages wrote. Rules are written in the rule
// wizard opened from the rules page.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/tests/e2e_home.h"
#include "PelorinOutlook/lists/filter_list_module.h"
#include "PelorinOutlook/settings/email_filter_form.h"
#include "PelorinOutlook/settings/filter_use_form.h"
#include "PelorinOutlook/settings/online_filter_form.h"
#include "PelorinOutlook/settings/private_filter_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/spam_option_form.h"
#include "PelorinOutlook/settings/special_filter_form.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "mailclient/app/client_program.h"
#include "platform/core/registry.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"

using namespace e2e;
using namespace settingstest;

namespace {

// Upper bound for every wait: the program's start in initTestCase and each verdict from the other
// process. After two minutes judge gives up and returns "(no verdict)" instead of hanging the run.
constexpr int kWaitMs = 120000;
// Columns of the check log: name, address, subject, filter, comment.
constexpr int kSubjectColumn = 2;
// judge and subjectOfNextSpam read these columns from row 0 only. The newest verdict is expected
// on top, which is why judge first checks that row's subject.
constexpr int kFilterColumn = 3;

// Rule codes: the mail's subject and body; contains and regular expression.
const QString kSubject = QStringLiteral("8");
const QString kBody = QStringLiteral("9");
// Stored in filter.dat as given. Shutdown's check expects the regular-expression rule as property
// 8 and condition 4, and the wizard's text rules as condition 1.
constexpr uint8_t kContains = 1;
constexpr uint8_t kRegularExpression = 4;

// The registry's "Option_Online_Use", or -1 when it is not written.
int storedOnlineUse() {
    // readDword gives an empty value when the registry entry is absent. That case maps to -1, so
    // "never written" stays distinct from a written 0.
    const auto value = platform::registry::readDword(
        platform::HKEY_CURRENT_USER, "Software\\Pelorin20\\Outlook", "Option_Online_Use");
    return value ? int(*value) : -1;
}

// One verdict as the log and the home report it. filterName is empty when no filter took the mail.
// folders lists every folder that holds the message, so a copy in two folders fails the
// single-folder comparison in expectVerdict.
struct Judged {
    QString filterName;
    QStringList folders;
};

}  // namespace

// Qt Test runs the private slots in their declared order against one program started once, so each
// slot builds on the state earlier ones left. The first slot's spammer is reused later, the
// filter-use slot leaves online rules off, and shutdown runs last.
class SettingsPagesEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addressEntriesAddedOnThePageJudgeTheNextMail();
    void rulesAddedAndDeletedOnThePageJudgeTheNextMail();
    void aFilterUseSwitchActsOnTheNextMail();
    void aSpecialRuleSwitchedOnActsOnTheNextMail();
    void theGradeChosenOnThePageActsOnTheNextMail();
    void theProcessingChosenOnThePageActsOnTheNextSpam();
    void shutdownWritesTheRulesThePageHolds();
    void cleanupTestCase();

private:
    // Delivers one mail from another process and waits for its verdict.
    Judged judge(const QString& from, const QString& subject) {
        // mails_ grows with every delivery, including those made by subjectOfNextSpam. Each mail
        // therefore gets a fresh prefix and a distinct message id across all slots.
        const QString prefix = QStringLiteral("m%1").arg(++mails_);
        // The count is taken before delivery, so a row already in the log can never pass for this
        // mail's verdict.
        const int before = checkLog_->topLevelItemCount();
        home_->deliver(1, from, subject, prefix);
        if (!QTest::qWaitFor([&] { return checkLog_->topLevelItemCount() > before; }, kWaitMs))
            return {QStringLiteral("(no verdict)"), {}};
        // The log shows the delivered subject with " 1" after it for this one mail. Any other text
        // means the top row belongs to a different mail, and that is reported in place of a filter
        // name.
        QTreeWidgetItem* row = checkLog_->topLevelItem(0);
        if (row->text(kSubjectColumn) != subject + QStringLiteral(" 1"))
            return {QStringLiteral("(another mail: %1)").arg(row->text(kSubjectColumn)), {}};
        // The folders are looked up by the same prefix and mail number 1 that deliver was given.
        return {row->text(kFilterColumn), home_->messageLocations()[messageId(prefix, 1)]};
    }
    void expectVerdict(const Judged& judged, const QString& filterName, const QString& folder,
                       const char* what) {
        // QVERIFY2 returns only from this helper. The failure is recorded, but the calling slot
        // goes on to its next verdict.
        QVERIFY2(judged.filterName == filterName,
                 qPrintable(QStringLiteral("%1: filter %2").arg(what, judged.filterName)));
        QVERIFY2(judged.folders == QStringList{folder},
                 qPrintable(QStringLiteral("%1: in %2").arg(what, judged.folders.join(','))));
    }
    // Builds control names from the tab prefix: "FR" gives tbFRInput and cmdFRInsert, "SP" gives
    // tbSPInput and cmdSPInsert. One helper therefore serves both tabs.
    void addOnTab(QWidget* page, const char* prefix, const QString& text) {
        control<QLineEdit>(page, QStringLiteral("tb%1Input").arg(prefix).toLatin1().constData())
            ->setText(text);
        press(page, QStringLiteral("cmd%1Insert").arg(prefix).toLatin1().constData());
    }

    std::unique_ptr<Home> home_;
    // Lives for the whole run, so expectations armed in one slot are still pending until
    // failures() is checked, as the rules and shutdown slots do.
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes_;
    std::unique_ptr<mailclient::app::ClientProgram> program_;
    // Owned by the result form, not by the test. Every verdict in every slot is read from this
    // tree.
    QTreeWidget* checkLog_ = nullptr;
    int mails_ = 0;
};

void SettingsPagesEndToEndTest::initTestCase() {
    // The home must exist before the options take its path for the program.
    home_ = std::make_unique<Home>();
    boxes_ = std::make_unique<gui::ScriptedMessageBoxes>();
    mailclient::app::ClientOptions options;
    options.home = home_->path();
    options.headless = true;
    program_ = std::make_unique<mailclient::app::ClientProgram>(options, false);
    QVERIFY(program_->start());
    // The add-in is only polled for after start() returns. The engine's lists are touched only
    // once it reports started.
    QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    QVERIFY(engine::UserEmailList && engine::UserFilterList);
    checkLog_ = gui::Load<forms::FilterResultForm>()->ResultListView();
}

void SettingsPagesEndToEndTest::addressEntriesAddedOnThePageJudgeTheNextMail() {
    auto* page = static_cast<settings::EmailFilterForm*>(settings::LoadPage("M_Filter_Email"));
    page->ShowPage(0);
    addOnTab(page, "FR", QStringLiteral("buddy@good.example"));
    // The listed spammer becomes a friend: the page takes it off the spammers.
    addOnTab(page, "FR", kSpammer);
    addOnTab(page, "SP", QStringLiteral("new@spam.example"));
    addOnTab(page, "SP", QStringLiteral("@bulk.example"));
    press(page, "cmdOK");

    const QString inbox = home_->inbox();
    const QString spam = home_->folder(kSpamFolder);
    // A friend passes even with the block rule's word in the subject.
    expectVerdict(
        judge(QStringLiteral("buddy@good.example"), kBlockWord + QStringLiteral(" 이벤트")),
        QStringLiteral("친구목록"), inbox, "friend");
    expectVerdict(judge(kSpammer, QStringLiteral("다시 인사")), QStringLiteral("친구목록"), inbox,
                  "spammer made a friend");
    // A new spammer entry blocks at once, with no OK needed on a later page.
    expectVerdict(judge(QStringLiteral("new@spam.example"), QStringLiteral("안녕")),
                  QStringLiteral("스패머목록"), spam, "spammer");
    expectVerdict(judge(QStringLiteral("anyone@bulk.example"), QStringLiteral("공지")),
                  QStringLiteral("스패머목록"), spam, "domain");

    // The page wrote the file at once: the entries as the record format holds them.
    PelorinEmail back;
    // A separate reader over email.dat shows what is on disk, apart from the engine's in-memory
    // list.
    back.InitPelorinEmail(home_->file(QStringLiteral("email.dat")));
    back.LoadEmailFile();
    QStringList entries;
    back.MoveFirst();
    while (back.GetNextData())
        entries << QStringLiteral("%1:%2").arg(back.Filter_Flag()).arg(back.Filter_Email());
    // The home's friend first; the spammer that became a friend is no
    // longer among the spammers.
    QCOMPARE(entries, (QStringList{"1:friend@good.example", "1:buddy@good.example", "1:" + kSpammer,
                                   "0:new@spam.example", "0:@bulk.example"}));
}

void SettingsPagesEndToEndTest::rulesAddedAndDeletedOnThePageJudgeTheNextMail() {
    auto* page = static_cast<settings::PrivateFilterForm*>(settings::LoadPage("M_Filter_Private"));
    page->ShowPage(0);
    auto* block = control<QTreeWidget>(page, "lvBLList");
    auto* pass = control<QTreeWidget>(page, "lvPAList");
    // Rules written in the rule wizard, opened from the page's Insert buttons.
    auto simpleRule = [&](const char* insert, const QString& word) {
        testsupport::ModalDialogDriver driver;
        driver.answerNext<forms::FilterWizardForm>([word](forms::FilterWizardForm* wizard) {
            control<QLineEdit>(wizard, "tbWord_0")->setText(word);
            press(wizard, "cmdOK");
        });
        press(page, insert);
        return driver.failures().join('\n');
    };
    auto twoPartRule = [&](const QString& subjectWord, const QString& bodyWord) {
        testsupport::ModalDialogDriver driver;
        // Capturing by reference holds because the answer runs during the press below, while the
        // lambda's arguments still exist.
        driver.answerNext<forms::FilterWizardForm>([&](forms::FilterWizardForm* wizard) {
            // The second tab holds the two-part form. Its first word goes in tbWord_1; once
            // cbExpand is checked, the second condition's word goes in tbWord_2.
            control<QTabWidget>(wizard, "FilterTab")->setCurrentIndex(1);
            control<QLineEdit>(wizard, "tbWord_1")->setText(subjectWord);  // the subject part
            control<QCheckBox>(wizard, "cbExpand")->setChecked(true);
            // The second condition looks at the body instead of the subject.
            auto* second = control<QTreeWidget>(wizard, "lvProperty_1");
            // Space toggles the current item. Pressing it on the body item and then on the subject
            // item moves the second condition from the subject to the body.
            for (const char* part : {"메일본문", "메일제목"}) {
                second->setCurrentItem(
                    second->findItems(QString::fromUtf8(part), Qt::MatchExactly).value(0));
                QTest::keyClick(second, Qt::Key_Space);
            }
            control<QLineEdit>(wizard, "tbWord_2")->setText(bodyWord);
            press(wizard, "cmdOK");
        });
        press(page, "cmdBLInsert");
        return driver.failures().join('\n');
    };
    // One pass rule, one block rule and two two-part block rules. Only the first two-part rule is
    // expected to block a mail later.
    QCOMPARE(simpleRule("cmdPAInsert", QStringLiteral("주간보고")), QString());
    QCOMPARE(simpleRule("cmdBLInsert", QStringLiteral("특별세일")), QString());
    QCOMPARE(twoPartRule(QStringLiteral("쿠폰"), QStringLiteral("outside")), QString());
    QCOMPARE(twoPartRule(QStringLiteral("적립"), QStringLiteral("nowhere")), QString());
    // The wizard offers no regular expression for a text part: such a rule
    // comes through the rule-list procedures, with the page's view.
    QCOMPARE(lists::AddFilterItem(0, 0, kSubject, kRegularExpression, QStringLiteral("특가[0-9]+"),
                                  QString(), 0, QString(), 0, vb::False, vb::True, vb::False,
                                  QString(), block),
             vb::True);
    QCOMPARE(pass->topLevelItemCount(), 2);   // the home's pass rule and the new one
    QCOMPARE(block->topLevelItemCount(), 5);  // the home's block rule and four new ones

    const QString inbox = home_->inbox();
    const QString spam = home_->folder(kSpamFolder);
    const QString blockName = QStringLiteral("개인차단규칙");
    const QString from = QStringLiteral("shop@store.example");
    expectVerdict(judge(QStringLiteral("colleague@work.example"), QStringLiteral("주간보고 공유")),
                  QStringLiteral("개인통과규칙"), inbox, "pass rule");
    expectVerdict(judge(from, QStringLiteral("특별세일 안내")), blockName, spam, "block rule");
    expectVerdict(judge(from, QStringLiteral("쿠폰 도착")), blockName, spam, "two-part rule");
    // Only the subject part holds here. A two-part rule needs both parts, so the mail passes with
    // no filter name.
    expectVerdict(judge(from, QStringLiteral("적립 안내")), QString(), inbox,
                  "two-part rule whose second part misses");
    // The word followed directly by 777 matches "[0-9]+". With a space before "open" and no digit
    // after the word, the next subject misses.
    expectVerdict(judge(from, QStringLiteral("특가777 오픈")), blockName, spam,
                  "regular expression");
    expectVerdict(judge(from, QStringLiteral("특가 오픈")), QString(), inbox,
                  "regular expression that misses");

    // Deleting the rule on the page: the next such mail is not blocked.
    for (int n = 0; n < block->topLevelItemCount(); ++n)
        block->topLevelItem(n)->setSelected(block->topLevelItem(n)->text(0) ==
                                            QStringLiteral("특별세일"));
    // The delete asks for confirmation. This expectation is met by the press below and checked
    // through failures() at the end of the slot.
    boxes_->expect(gui::vbOK, QStringLiteral("정말 삭제하시겠습니까?"));
    press(page, "cmdBLRemove");
    // The deleted rule stops blocking before OK is pressed, so the removal reaches the engine's
    // list at once.
    expectVerdict(judge(from, QStringLiteral("특별세일 재안내")), QString(), inbox, "deleted rule");
    page->cmdOK_Click();
    QCOMPARE(boxes_->failures().join('\n'), QString());
}

void SettingsPagesEndToEndTest::aFilterUseSwitchActsOnTheNextMail() {
    auto* page = static_cast<settings::FilterUseForm*>(settings::LoadPage("M_Filter"));
    page->ShowPage();
    control<QCheckBox>(page, "cbSpammerUse")->setChecked(false);
    // OK writes a stored setting to the registry at once.
    control<QCheckBox>(page, "cbOnlineUse")->setChecked(false);
    press(page, "cmdOK");
    // OK changes both the engine variable and the registry. Shutdown later expects the registry
    // value still to be 0.
    QCOMPARE(engine::Option_Online_Use, vb::False);
    QCOMPARE(storedOnlineUse(), 0);
    expectVerdict(judge(QStringLiteral("new@spam.example"), QStringLiteral("또 왔어요")), QString(),
                  home_->inbox(), "spammer list switched off");
    letClosedPagesGo();
    // cbOnlineUse keeps the value it has on this new page, so online rules stay off. The grade
    // slot relies on that and turns them on itself.
    page = static_cast<settings::FilterUseForm*>(settings::LoadPage("M_Filter"));
    control<QCheckBox>(page, "cbSpammerUse")->setChecked(true);
    page->cmdOK_Click();
    expectVerdict(judge(QStringLiteral("new@spam.example"), QStringLiteral("또또 왔어요")),
                  QStringLiteral("스패머목록"), home_->folder(kSpamFolder), "switched on again");
}

void SettingsPagesEndToEndTest::aSpecialRuleSwitchedOnActsOnTheNextMail() {
    const QString from = QStringLiteral("news@letters.example");
    // The verdict is checked first with the rule off, so the later spam verdict comes from the
    // switch, not from this sender.
    expectVerdict(judge(from, QStringLiteral("Weekly letter")), QString(), home_->inbox(),
                  "subject in English, rule off");
    auto* page = static_cast<settings::SpecialFilterForm*>(settings::LoadPage("M_Filter_Special"));
    page->ShowPage();
    control<QCheckBox>(page, "cbEnglish")->setChecked(true);
    press(page, "cmdOK");
    expectVerdict(judge(from, QStringLiteral("Weekly letter again")), engine::kSpecialFilter,
                  home_->folder(kSpamFolder), "subject in English, rule on");
    letClosedPagesGo();
    // The rule is switched off again so later slots find it as this slot did.
    page = static_cast<settings::SpecialFilterForm*>(settings::LoadPage("M_Filter_Special"));
    control<QCheckBox>(page, "cbEnglish")->setChecked(false);
    page->cmdOK_Click();
    letClosedPagesGo();
}

void SettingsPagesEndToEndTest::theGradeChosenOnThePageActsOnTheNextMail() {
    // The filter-use test left the online rules off; this test needs them.
    const engine::VbBool onlineUse = engine::Option_Online_Use;
    // Set only in the engine, not through a page, and put back at the end of the slot. The
    // registry keeps 0, which shutdown checks.
    engine::Option_Online_Use = vb::True;
    const QString from = QStringLiteral("promo@grades.example");
    auto choose = [](const char* grade) {
        auto* page = static_cast<settings::OnlineFilterForm*>(settings::LoadPage("M_Filter_Grade"));
        page->show();
        control<QRadioButton>(page, grade)->click();
        press(page, "cmdOK");
        letClosedPagesGo();
    };
    // Grade 1 leaves the highest-grade rule unused. Only grade 2 applies it, and grade 0 lets the
    // same kind of mail pass again.
    choose("optFilterGrade_1");
    expectVerdict(judge(from, kHighGradeWord + QStringLiteral(" 중간")), QString(), home_->inbox(),
                  "highest-grade rule at the middle grade");
    choose("optFilterGrade_2");
    // The stored grade equals the number in the clicked button's name, here 2.
    QCOMPARE(int(engine::Option_Filter_NewGrade), 2);
    expectVerdict(judge(from, kHighGradeWord + QStringLiteral(" 상위")), engine::kOnlineFilter,
                  home_->folder(kSpamFolder), "highest-grade rule at the highest grade");
    choose("optFilterGrade_0");
    expectVerdict(judge(from, kHighGradeWord + QStringLiteral(" 하위")), QString(), home_->inbox(),
                  "highest-grade rule at the lowest grade");
    engine::Option_Online_Use = onlineUse;
}

void SettingsPagesEndToEndTest::theProcessingChosenOnThePageActsOnTheNextSpam() {
    auto choose = [](const char* option) {
        auto* page = static_cast<settings::SpamOptionForm*>(settings::LoadPage("M_Filter_Process"));
        page->ShowPage();
        control<QRadioButton>(page, option)->click();
        press(page, "cmdOK");
        letClosedPagesGo();
    };
    // The check log lists the mail with the subject it has after processing.
    auto subjectOfNextSpam = [&](const QString& subject) {
        const int before = checkLog_->topLevelItemCount();
        home_->deliver(1, QStringLiteral("new@spam.example"), subject,
                       QStringLiteral("m%1").arg(++mails_));
        if (!QTest::qWaitFor([&] { return checkLog_->topLevelItemCount() > before; }, kWaitMs))
            return QStringLiteral("(no verdict)");
        return checkLog_->topLevelItem(0)->text(kFilterColumn) + QLatin1Char(':') +
               checkLog_->topLevelItem(0)->text(kSubjectColumn);
    };
    // Option 3 deletes the spam. The log then shows a replacement subject instead of the one sent.
    choose("optProcess_3");
    QCOMPARE(int(engine::Option_Process_NewIndex), 3);
    QCOMPARE(subjectOfNextSpam(QStringLiteral("지워질 광고")),
             QStringLiteral("스패머목록:스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다."));
    // Option 0 leaves the spam as it came, so the log shows the sent subject with " 1" after it.
    choose("optProcess_0");
    QCOMPARE(subjectOfNextSpam(QStringLiteral("남을 광고")),
             QStringLiteral("스패머목록:남을 광고 1"));
}

void SettingsPagesEndToEndTest::shutdownWritesTheRulesThePageHolds() {
    program_->shutdown();
    QVERIFY(program_->isShutDown());
    // Still 0: the grade slot changed only the engine variable and never wrote the registry.
    QCOMPARE(storedOnlineUse(), 0);
    PelorinFilter back;
    back.InitPelorinFilter(home_->file(QStringLiteral("filter.dat")));
    back.LoadFilterFile();
    QStringList rules;
    back.MoveFirst();
    // Each rule becomes filter:word:property:condition:second word. The two-string arg fills the
    // word and the property in one call. The regular-expression rule, for example, gives 0, its
    // pattern, 8, 4 and an empty second word.
    while (back.GetNextData())
        rules << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(back.Filter_Filter())
                     .arg(back.Filter_Word(), back.Filter_Property())
                     .arg(back.Filter_Condition())
                     .arg(back.Filter_Word2());
    // The home's own two rules, then the page's (the deleted one is gone).
    QCOMPARE(rules.mid(2), (QStringList{"1:주간보고:8:1:", "0:쿠폰:8:1:outside",
                                        "0:적립:8:1:nowhere", "0:특가[0-9]+:8:4:"}));
    // Every scripted box armed during the run, the rule delete's included, must have been met.
    QCOMPARE(boxes_->failures().join('\n'), QString());
}

void SettingsPagesEndToEndTest::cleanupTestCase() {
    // The program is released before the scripted boxes. home_ stays until the test object itself
    // is destroyed, after the program that used its folder.
    program_.reset();
    boxes_.reset();
}

QTEST_MAIN(SettingsPagesEndToEndTest)
#include "e2e_settings_pages_qtest.moc"
