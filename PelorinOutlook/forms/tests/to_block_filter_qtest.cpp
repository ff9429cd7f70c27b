// The subject-block dialog, driven as a user would: controls found by name,
// answered through the modal-dialog driver, its picture grabbed.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/settings_start_values.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using forms::ToBlockFilter;
using PelorinControl::PLImageButton;

namespace {

// Looks the control up by object name among all descendants of the form; the result is null when
// no child of type T has that name, and the callers use it without a check.
template <class T>
T* control(QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

void press(QWidget* form, const char* button) {
    // A left click on the image button goes through the button's own mouse handling, so the
    // dialog's handlers connected to Click run as they would for a user.
    QTest::mouseClick(control<PLImageButton>(form, button), Qt::LeftButton);
}

}  // namespace

class ToBlockFilterTest : public QObject {
    Q_OBJECT

    // The language switches, in the order of the subject classes 1 to 4.
    engine::VbBool* languageRules_[4] = {
        &engine::Option_SFilter_NoKorean, &engine::Option_SFilter_English,
        &engine::Option_SFilter_Japanese, &engine::Option_SFilter_Chinese};

    // Shows the dialog for the subject, lets `answer` work on it, and
    // returns the dialog's result.
    int16_t show(const QString& subject, std::function<void(ToBlockFilter*)> answer) {
        // The driver is set up before the dialog is shown, so the answer is registered for the
        // next ToBlockFilter that goes modal; ShowToSpamMail returns only once the answer has
        // ended the dialog.
        testsupport::ModalDialogDriver driver;
        driver.answerNext<ToBlockFilter>(std::move(answer));
        // The call blocks inside the modal dialog until the answer presses a button or a key.
        const int16_t result = gui::Load<ToBlockFilter>()->ShowToSpamMail(
            nullptr, subject, QStringLiteral("spam@example.com"));
        // The checks run inside a lambda, so a failing QCOMPARE only leaves the lambda; the
        // failures the driver collected are printed here.
        const QStringList failures = driver.failures();
        if (!failures.isEmpty()) qWarning("%s", qUtf8Printable(failures.join(u'\n')));
        // With failures, 1 is returned, which is neither -1 nor 0, so the caller's comparison of
        // the result fails as well.
        return failures.isEmpty() ? result : int16_t(1);
    }

private Q_SLOTS:
    // Runs after every test function: the settings go back to their start values and the forms are
    // unloaded, so one test's stored choices do not reach the next.
    void cleanup() {
        engine::RestoreSettingsStartValues();
        gui::UnloadAllForms();
    }

    // The boxes must mirror these two settings, because loadSettings copies the settings into the
    // boxes on every show.
    void controlsHaveTheirNamesCaptionsAndSettings() {
        engine::Option_ToBlock_Subject = vb::True;
        engine::Option_ToBlock_Email = vb::False;
        QString picture;
        const int16_t result = show(QStringLiteral("[광고] 대출 상담"), [&](ToBlockFilter* form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("제목으로 차단"));
            QCOMPARE(control<QLineEdit>(form, "tbSubject")->text(),
                     QStringLiteral("[광고] 대출 상담"));
            QCOMPARE(control<QLineEdit>(form, "tbEmail")->text(),
                     QStringLiteral("spam@example.com"));
            auto* cbSubject = control<QCheckBox>(form, "cbSubject");
            QCOMPARE(cbSubject->text(),
                     QStringLiteral("개인차단규칙에 메일제목의 일부를 추가합니다.(20자까지)"));
            QVERIFY(cbSubject->isChecked());
            auto* cbEmail = control<QCheckBox>(form, "cbEmail");
            QCOMPARE(cbEmail->text(), QStringLiteral("현재 이메일을 스패머 목록에 추가 합니다"));
            QVERIFY(!cbEmail->isChecked());
            QCOMPARE(control<QCheckBox>(form, "cbDontAsk")->text(),
                     QStringLiteral("다음 부터 묻지 않고 추가"));
            // A subject with Hangul proposes no language rule.
            QVERIFY(!control<QCheckBox>(form, "cbSpecial")->isVisible());
            // The Tag property holds the subject class as text; 0 is the class of a subject with
            // Hangul, which hides the proposal.
            QCOMPARE(control<QCheckBox>(form, "cbSpecial")->property("Tag").toString(),
                     QStringLiteral("0"));
            QCOMPARE(control<PLImageButton>(form, "cmdOK")->Caption(), QStringLiteral("확인"));
            QCOMPARE(control<PLImageButton>(form, "cmdCancel")->Caption(), QStringLiteral("취소"));
            // The picture is taken while the dialog is still shown, before Cancel ends it; its
            // path is checked only after the call returns.
            picture = testsupport::GrabPicture(form, QStringLiteral("to_block_filter"));
            press(form, "cmdCancel");
        });
        // Cancel gives 0 (vb::False).
        QCOMPARE(result, int16_t(0));
        QVERIFY(!picture.isEmpty());
        // Cancel stores nothing.
        QCOMPARE(engine::Option_ToBlock_Ask, vb::True);
        QCOMPARE(engine::Option_ToBlock_Email, vb::False);
    }

    void okStoresTheBoxesAndCutsTheSubject() {
        // There are 14 Hangul syllables, a space and 14 digits, 29 UTF-16 units in all. OK keeps
        // the first 20: the syllables, the space and "12345". No surrogates are involved, so the
        // cut falls exactly at 20.
        const QString subject = QStringLiteral("가나다라마바사아자차카타파하 12345678901234");
        // The form pointer is kept so m_Subject can be read after the dialog has returned; the
        // form stays loaded until cleanup.
        ToBlockFilter* seen = nullptr;
        const int16_t result = show(subject, [&](ToBlockFilter* form) {
            seen = form;
            control<QCheckBox>(form, "cbSubject")->setChecked(false);
            control<QCheckBox>(form, "cbEmail")->setChecked(true);
            control<QCheckBox>(form, "cbDontAsk")->setChecked(true);
            press(form, "cmdOK");
        });
        // OK gives -1 (vb::True).
        QCOMPARE(result, int16_t(-1));
        QCOMPARE(seen->m_Subject, subject.left(20));
        QCOMPARE(engine::Option_ToBlock_Subject, vb::False);
        QCOMPARE(engine::Option_ToBlock_Email, vb::True);
        // Ticking "don't ask" stores Ask as False.
        QCOMPARE(engine::Option_ToBlock_Ask, vb::False);
    }

    // Each row gives a subject, the proposal text the dialog must show, the subject class, and
    // whether the proposal is ticked before OK. Classes 1 to 4 follow the order of languageRules_:
    // no Korean, ASCII only, kana, ideographs.
    void languageProposalSwitchesItsRuleOnlyWhenTicked_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<int>("rule");  // the subject class
        QTest::addColumn<bool>("tick");
        const QString english =
            QStringLiteral("제목에 영문만 있습니다.앞으로 이런메일을 차단합니다.");
        QTest::newRow("ASCII, left unticked")
            << QStringLiteral("Cheap pills now") << english << 2 << false;
        QTest::newRow("ASCII, ticked") << QStringLiteral("Cheap pills now") << english << 2 << true;
        QTest::newRow("no Korean, ticked")
            << QStringLiteral("Ünïcödé offer")
            << QStringLiteral("제목에 한글이 없습니다.앞으로 이런메일을 차단합니다.") << 1 << true;
        QTest::newRow("kana, ticked")
            << QStringLiteral("お得な情報")
            << QStringLiteral("제목에 일본어가 있습니다.앞으로 이런메일을 차단합니다.") << 3
            << true;
        QTest::newRow("ideograph, ticked")
            << QStringLiteral("免费发票")
            << QStringLiteral("제목에 중국어가 있습니다.앞으로 이런메일을 차단합니다.") << 4
            << true;
    }

    void languageProposalSwitchesItsRuleOnlyWhenTicked() {
        QFETCH(QString, subject);
        QFETCH(QString, proposal);
        QFETCH(int, rule);
        QFETCH(bool, tick);
        // All four switches start False, so after OK at most the ticked class's switch can be
        // True.
        for (engine::VbBool* languageRule : languageRules_) *languageRule = vb::False;
        QString shown;
        const int16_t result = show(subject, [&](ToBlockFilter* form) {
            auto* cbSpecial = control<QCheckBox>(form, "cbSpecial");
            // If the box is hidden, shown stays empty, so the comparison with proposal also checks
            // that the box is visible.
            if (cbSpecial->isVisible()) shown = cbSpecial->text();
            cbSpecial->setChecked(tick);
            // The picture of the English proposal is taken only once, in the unticked ASCII row.
            if (rule == engine::SubjectAsciiOnly && !tick) {
                testsupport::GrabPicture(form, QStringLiteral("to_block_filter_english"));
            }
            press(form, "cmdOK");
        });
        QCOMPARE(result, int16_t(-1));
        QCOMPARE(shown, proposal);
        // For example, the "kana, ticked" row has rule 3, so only languageRules_[2],
        // Option_SFilter_Japanese, must be True. In "ASCII, left unticked" all four stay False.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(*languageRules_[n - 1], n == rule && tick ? vb::True : vb::False);
    }

    // Return must end the dialog with -1, as OK does, and Escape with 0, as Cancel does, without
    // any button being pressed.
    void keyboardAloneAnswers() {
        QCOMPARE(show(QStringLiteral("x"),
                      [](ToBlockFilter* form) { QTest::keyClick(form, Qt::Key_Return); }),
                 int16_t(-1));
        QCOMPARE(show(QStringLiteral("x"),
                      [](ToBlockFilter* form) { QTest::keyClick(form, Qt::Key_Escape); }),
                 int16_t(0));
    }

    // Nobody to answer on an offscreen screen: Cancel, at once.
    void headlessItIsCancelled() {
        // Ask is set to True so that an unchanged value shows nothing was stored.
        engine::Option_ToBlock_Ask = vb::True;
        ToBlockFilter* form = gui::Load<ToBlockFilter>();
        // No driver answers here, so the dialog is cancelled at once and 0 comes back.
        QCOMPARE(form->ShowToSpamMail(nullptr, QStringLiteral("Cheap"), QString()), int16_t(0));
        // ShowToSpamMail clears m_Subject and only OK fills it, so it stays empty.
        QCOMPARE(form->m_Subject, QString());
        QCOMPARE(engine::Option_ToBlock_Ask, vb::True);
    }
};

QTEST_MAIN(ToBlockFilterTest)
#include "to_block_filter_qtest.moc"
