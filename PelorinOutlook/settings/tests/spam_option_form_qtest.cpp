// The spam-processing page: the stored option and the read mark shown, OK
// storing them, Cancel leaving them; on a client that refuses to hide HTML
// pictures, choosing that option (by a click, a key or the stored setting)
// says so and falls back to following each rule.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/spam_option_form.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_support.h"

using settings::SpamOptionForm;
using namespace settingstest;

namespace {

// Object names of the four option buttons, in order. The data rows pair stored option n with
// button n checked, so the array index is the value kept in Option_Process_NewIndex.
const char* const kOptions[] = {"optProcess_0", "optProcess_1", "optProcess_2", "optProcess_3"};
// Expected button captions, in the same order as kOptions. They are plain UTF-8 byte strings, so
// the test converts them with QString::fromUtf8 before comparing.
const char* const kCaptions[] = {
    "각 필터에 설정한 처리방법을 따름", "메일 HTML 의 이미지를 감춤 ( 복구 가능 )",
    "첨부파일 바로 삭제 ( 복구불가능 )", "메일 바로 삭제 ( 복구불가능 )"};
// The prompt expected when hiding pictures is chosen while IsSecuredOutlook2000 is True. The tests
// compare it whole, so the CR LF inside must match exactly.
const QString kRefused = QStringLiteral(
    "아웃룩 2000 에서 보안업데이트가 된 경우는 이 기능을\r\n아직 지원하지 않습니다.");

// The index of the selected option button, -1 when none is.
int selected(QWidget* page) {
    // Scans all four buttons in kOptions order and returns the first checked one. A stored option
    // that checks no button gives -1.
    for (int n = 0; n < 4; ++n)
        if (control<QRadioButton>(page, kOptions[n])->isChecked()) return n;
    return -1;
}

}  // namespace

// Each test writes the engine's global settings directly. init saves them and cleanup puts them
// back, so no row leaks its values into the next.
class SpamOptionFormTest : public QObject {
    Q_OBJECT

    int16_t savedOption_ = 0;
    // savedSecured_ is needed because two tests switch IsSecuredOutlook2000 to True.
    engine::VbBool savedRead_ = vb::False, savedSecured_ = vb::False;

    // Loads the page by its tree key. The cast relies on LoadPage returning the spam page for
    // "M_Filter_Process".
    SpamOptionForm* open() {
        return static_cast<SpamOptionForm*>(settings::LoadPage(QStringLiteral("M_Filter_Process")));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        savedOption_ = engine::Option_Process_NewIndex;
        savedRead_ = engine::Option_Spam_Read;
        savedSecured_ = engine::IsSecuredOutlook2000;
        // Every test starts on a client that accepts hiding pictures. Only the refusal tests set
        // the flag to True.
        engine::IsSecuredOutlook2000 = vb::False;
    }
    void cleanup() {
        // Forms are unloaded first, then the three globals get back the values init saved.
        gui::UnloadAllForms();
        engine::Option_Process_NewIndex = savedOption_;
        engine::Option_Spam_Read = savedRead_;
        engine::IsSecuredOutlook2000 = savedSecured_;
    }

    void showsTheCaptionsAndTheStoredSettings_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("shown");
        QTest::newRow("follow each rule, read") << 0 << true << 0;
        QTest::newRow("hide pictures") << 1 << false << 1;
        QTest::newRow("delete attachments") << 2 << true << 2;
        QTest::newRow("delete the mail") << 3 << false << 3;
        // Stored option 7 checks no button, so selected gives -1. The OK at the end still expects
        // 7, so an option the page cannot show must survive an unchanged OK.
        QTest::newRow("out of range: nothing selected") << 7 << true << -1;
    }
    void showsTheCaptionsAndTheStoredSettings() {
        QFETCH(int, option);
        QFETCH(bool, read);
        QFETCH(int, shown);
        engine::Option_Process_NewIndex = int16_t(option);
        engine::Option_Spam_Read = vb::fromBool(read);
        SpamOptionForm* page = open();
        QCOMPARE(page->windowTitle(), QStringLiteral("스팸처리"));
        QCOMPARE(control<QLabel>(page, "lbTitle")->text(),
                 QStringLiteral("스팸으로 검출된 메일을 처리할 방법을 선택합니다. "));
        QCOMPARE(control<QLabel>(page, "Label3")->text(),
                 QStringLiteral("각 필터 내부에 있는 처리 방법이 진행된 후 적용됩니다."));
        QCOMPARE(control<QCheckBox>(page, "cbSpamRead")->text(),
                 QStringLiteral("Outlook 상에서 스팸메일은  읽은 상태로 표시"));
        for (int n = 0; n < 4; ++n)
            QCOMPARE(control<QRadioButton>(page, kOptions[n])->text(),
                     QString::fromUtf8(kCaptions[n]));
        QCOMPARE(selected(page), shown);
        QCOMPARE(control<QCheckBox>(page, "cbSpamRead")->isChecked(), read);
        // OK without a change keeps both, an option none of the buttons shows too.
        page->cmdOK_Click();
        QCOMPARE(int(engine::Option_Process_NewIndex), option);
        QCOMPARE(engine::Option_Spam_Read, vb::fromBool(read));
    }

    void okStoresTheChoiceAndCancelNothing() {
        engine::Option_Process_NewIndex = 0;
        engine::Option_Spam_Read = vb::False;
        SpamOptionForm* page = open();
        page->show();
        // click() acts like a mouse click. The Cancel that follows must drop both this change and
        // the box change.
        control<QRadioButton>(page, "optProcess_3")->click();
        control<QCheckBox>(page, "cbSpamRead")->click();
        press(page, "cmdCancel");
        QCOMPARE(int(engine::Option_Process_NewIndex), 0);
        QCOMPARE(engine::Option_Spam_Read, vb::False);
        // The cancelled page is let go before reopening, so open() builds a fresh page from the
        // stored settings.
        letClosedPagesGo();

        page = open();
        page->show();
        QCOMPARE(selected(page), 0);
        // From the keyboard: the arrow keys move the choice, Tab reaches the box.
        QApplication::setActiveWindow(page);
        control<QRadioButton>(page, "optProcess_0")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Arrow keys in a radio group check the button they move to. Two Down presses go from 0 to
        // 1 to 2.
        QCOMPARE(selected(page), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(control<QCheckBox>(page, "cbSpamRead")));
        // Space ticks the box, turning False into True. OK then stores that together with option
        // 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        testsupport::GrabPicture(page, QStringLiteral("settings_spam_option_form"));
        press(page, "cmdOK");
        QCOMPARE(int(engine::Option_Process_NewIndex), 2);
        QCOMPARE(engine::Option_Spam_Read, vb::True);
    }

    void hidingPicturesIsRefusedWhereTheClientCannot() {
        engine::Option_Process_NewIndex = 2;
        engine::IsSecuredOutlook2000 = vb::True;
        SpamOptionForm* page = open();
        page->show();
        {
            // The scope keeps the scripted boxes to this one click. The single expected vbOK
            // answers the refusal box.
            gui::ScriptedMessageBoxes boxes;
            boxes.expect(gui::vbOK, kRefused);
            control<QRadioButton>(page, "optProcess_1")->click();
            // failures() gathers every mismatch between expected and shown boxes. An empty joined
            // string means there were none.
            QCOMPARE(boxes.failures().join('\n'), QString());
            QCOMPARE(boxes.shown().at(0).prompt, kRefused);
            QCOMPARE(boxes.shown().at(0).style, int(gui::vbOKOnly));
            QCOMPARE(boxes.shown().at(0).title, QString());
        }
        // After the refusal the choice falls back to button 0, not to the stored 2, and OK then
        // stores 0.
        QCOMPARE(selected(page), 0);
        page->cmdOK_Click();
        QCOMPARE(int(engine::Option_Process_NewIndex), 0);
    }

    void aStoredRefusedOptionSaysSoWhileThePageOpens() {
        engine::Option_Process_NewIndex = 1;
        engine::IsSecuredOutlook2000 = vb::True;
        // The boxes are scripted before open(), because the refusal for stored option 1 appears
        // while the page loads.
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, kRefused);
        SpamOptionForm* page = open();
        QCOMPARE(boxes.failures().join('\n'), QString());
        QCOMPARE(selected(page), 0);
        // Cancelled, the stored option stays; OK stores the fallback.
        QCOMPARE(int(engine::Option_Process_NewIndex), 1);
        page->cmdOK_Click();
        QCOMPARE(int(engine::Option_Process_NewIndex), 0);
    }

    void hidingPicturesIsAcceptedElsewhere() {
        engine::Option_Process_NewIndex = 0;
        gui::ScriptedMessageBoxes boxes;  // any box fails the test
        SpamOptionForm* page = open();
        page->show();
        control<QRadioButton>(page, "optProcess_1")->click();
        page->cmdOK_Click();
        QCOMPARE(boxes.failures().join('\n'), QString());
        QCOMPARE(int(engine::Option_Process_NewIndex), 1);
    }
};

QTEST_MAIN(SpamOptionFormTest)
#include "spam_option_form_qtest.moc"
