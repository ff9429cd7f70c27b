// The special-rules page: each box shows its setting, OK stores the nine
// boxes, Cancel and an unchanged OK leave the settings as they were, the
// switch to another page through the tree stores this one, and the subject
// rules judge the next subject by what OK stored.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "PelorinOutlook/settings/filter_use_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/special_filter_form.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::SpecialFilterForm;
using namespace settingstest;

namespace {

// Ties each checkbox's object name to its expected caption and to the engine global it edits. This
// lets one loop check, read or write all boxes.
struct Box {
    const char* name;
    const char* caption;
    engine::VbBool* setting;
};

// In the page's reading (and Tab) order.
const Box kBoxes[] = {
    {"cbNoKorean", "제목에 한글 없는 경우 차단 ", &engine::Option_SFilter_NoKorean},
    {"cbJapan", "제목에 일본어 있는 경우 차단", &engine::Option_SFilter_Japanese},
    {"cbEnglish", "제목에 영문만 있는 경우 차단", &engine::Option_SFilter_English},
    {"cbChinese", "제목에 중국어 있는 경우 차단", &engine::Option_SFilter_Chinese},
    {"cbHtml", "HTML 메일 형식의 메일 차단", &engine::Option_SFilter_Html},
    {"cbFileExist", "파일 첨부 있을 때 차단", &engine::Option_SFilter_FileExist},
    {"cbNoSubject", "제목이 없을때 차단", &engine::Option_SFilter_NoSubject},
    {"cbNoContent", "본문이 없을때 차단", &engine::Option_SFilter_NoContent},
    {"cbExchange", "같은 Exchange서버 사용자는 통과", &engine::Option_SFilter_Exchange},
};
// Must equal the number of kBoxes entries. store() indexes both kBoxes and the values string up to
// it, so values must be at least this long.
constexpr int kCount = 9;

// One letter per box in kBoxes' order: '1' ticked, '0' cleared.
QString shown(QWidget* page) {
    QString state;
    for (const Box& box : kBoxes)
        state += control<QCheckBox>(page, box.name)->checkState() == Qt::Checked ? u'1' : u'0';
    return state;
}
QString stored() {
    QString state;
    // Any VbBool other than False reads as '1', so the string shows whether a setting is on, not
    // its raw value.
    for (const Box& box : kBoxes) state += *box.setting != vb::False ? u'1' : u'0';
    return state;
}
void store(const QString& values) {
    // Any character other than '1' stores False.
    for (int n = 0; n < kCount; ++n) *kBoxes[n].setting = values[n] == u'1' ? vb::True : vb::False;
}

// The comment the subject rules give this subject ("" when none hits).
QString subjectVerdict(const QString& subject) {
    // A fresh result for each call, so no earlier verdict carries over. Only the subject-language
    // rules run on it.
    engine::CheckResult result = engine::NewCheckResult();
    engine::CheckSubjectLanguage(subject, result);
    // The comment is used only when a rule matched. Otherwise the result is an empty QString,
    // which is what the tests compare against.
    return result.matched != vb::False ? result.comment : QString();
}

}  // namespace

class SpecialFilterFormTest : public QObject {
    Q_OBJECT

    QString saved_;

    SpecialFilterForm* open() {
        return static_cast<SpecialFilterForm*>(
            settings::LoadPage(QStringLiteral("M_Filter_Special")));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    // The nine settings are saved as a string before each test. cleanup writes that string back
    // after unloading the forms.
    void init() { saved_ = stored(); }
    void cleanup() {
        gui::UnloadAllForms();
        store(saved_);
    }

    void showsTheCaptionsAndTheStoredSettings_data() {
        QTest::addColumn<QString>("values");
        // In kBoxes order, "010100001" ticks the Japanese, Chinese and Exchange boxes.
        QTest::newRow("start values") << "010100001";
        QTest::newRow("all on") << "111111111";
        QTest::newRow("all off") << "000000000";
        QTest::newRow("every other") << "101010101";
    }
    void showsTheCaptionsAndTheStoredSettings() {
        QFETCH(QString, values);
        store(values);
        SpecialFilterForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("특수필터설정"));
        QCOMPARE(control<QLabel>(page, "lbTitle")->text(),
                 QStringLiteral("스팸을 차단할 특수 옵션을 지정합니다. "));
        for (const Box& box : kBoxes)
            QCOMPARE(control<QCheckBox>(page, box.name)->text(), QString::fromUtf8(box.caption));
        QCOMPARE(shown(page), values);
        // OK without a change stores what was there.
        page->cmdOK_Click();
        QCOMPARE(stored(), values);
    }

    void okStoresEachBoxAndCancelNothing() {
        store(QStringLiteral("010100001"));
        SpecialFilterForm* page = open();
        page->show();
        // toggle() flips all nine boxes. Cancel must then leave every setting as it was stored.
        for (const Box& box : kBoxes) control<QCheckBox>(page, box.name)->toggle();
        press(page, "cmdCancel");
        QCOMPARE(stored(), QStringLiteral("010100001"));
        letClosedPagesGo();

        page = open();
        page->show();
        QCOMPARE(shown(page), QStringLiteral("010100001"));
        for (const Box& box : kBoxes) control<QCheckBox>(page, box.name)->toggle();
        testsupport::GrabPicture(page, QStringLiteral("settings_special_filter_form"));
        press(page, "cmdOK");
        // Toggling every box of "010100001" yields its complement, "101011110", which OK stores.
        QCOMPARE(stored(), QStringLiteral("101011110"));
    }

    void theKeyboardReachesEveryBox() {
        store(QStringLiteral("000000000"));
        SpecialFilterForm* page = open();
        page->show();
        QApplication::setActiveWindow(page);
        // Starting on the first box, each Tab must reach the next kBoxes entry. The array order is
        // therefore also the Tab order being checked.
        control<QCheckBox>(page, kBoxes[0].name)->setFocus();
        for (const Box& box : kBoxes) {
            QCOMPARE(QApplication::focusWidget(),
                     static_cast<QWidget*>(control<QCheckBox>(page, box.name)));
            // Space ticks the focused box and Tab moves on, so after nine rounds every box reads
            // '1'.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(shown(page), QStringLiteral("111111111"));
    }

    void theSubjectRulesJudgeTheNextSubjectByWhatOkStored() {
        // With every rule off, neither subject below matches, so both verdicts start empty.
        store(QStringLiteral("000000000"));
        const QString english = QStringLiteral("Free offer today");
        const QString kana = QStringLiteral("お知らせ 안내");
        QCOMPARE(subjectVerdict(english), QString());
        QCOMPARE(subjectVerdict(kana), QString());

        SpecialFilterForm* page = open();
        // The boxes are set on a page that was never shown. The verdicts afterwards come from the
        // globals OK wrote, not from the page.
        control<QCheckBox>(page, "cbEnglish")->setChecked(true);
        control<QCheckBox>(page, "cbJapan")->setChecked(true);
        page->cmdOK_Click();
        QCOMPARE(subjectVerdict(english), engine::kEnglishOnlyComment);
        QCOMPARE(subjectVerdict(kana), engine::kJapaneseComment);
        // A Korean-only subject matches neither the English-only rule nor the Japanese rule. The
        // no-Korean rule is still off.
        QCOMPARE(subjectVerdict(QStringLiteral("회의 안내")), QString());
    }

    void aTreeSwitchStoresThisPage() {
        store(QStringLiteral("000000000"));
        SpecialFilterForm* page = open();
        page->show();
        control<QCheckBox>(page, "cbHtml")->setChecked(true);
        // Clicking another tree node stores this page before switching, so Html is True without
        // any OK.
        clickNode(page, QStringLiteral("M_Filter"));
        QCOMPARE(engine::Option_SFilter_Html, vb::True);
        letClosedPagesGo();
        // Once closed pages are let go, the special page is unloaded and the page for "M_Filter"
        // is loaded in its place.
        QVERIFY(!gui::Loaded<SpecialFilterForm>());
        QVERIFY(gui::Loaded<settings::FilterUseForm>());
    }
};

QTEST_MAIN(SpecialFilterFormTest)
#include "special_filter_form_qtest.moc"
