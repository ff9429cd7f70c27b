/*
 * Checks the message box service end to end. MsgBox with a style must bring up a Qt message box
 * whose title, plain text, icon, buttons and default button follow that style, and the button
 * pressed must come back as the matching vb answer. A modal dialog driver answers each box as it
 * appears, and answerNextDialog records what the box showed into a SeenDialog before pressing.
 * Further tests cover ScriptedMessageBoxes, which answers boxes from expectations in order and
 * reports boxes and expectations that do not match. They also cover MessageBoxA calls from another
 * thread, which reach a backend on the user interface thread, and DoEvents.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "platform/core/codepage.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"

using namespace gui;

namespace {

// What the Qt dialog looked like when it came up.
struct SeenDialog {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Kept sorted by enum value, so the expected lists in the data rows must be ascending too: Ok
    // before Cancel, Yes before No, Retry before Cancel.
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the next modal message box through the driver: records it and
// presses `press` (NoButton: closes it with Escape).
void answerNextDialog(testsupport::ModalDialogDriver& driver, SeenDialog* seen,
                      QMessageBox::StandardButton press) {
    // The SeenDialog is reached through a copied pointer, so it must outlive the MsgBox call that
    // triggers this answer; here it is a local of the calling test.
    driver.answerNext<QMessageBox>([=](QMessageBox* box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->format = box->textFormat();
        seen->icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen->buttons << box->standardButton(b);
        std::sort(seen->buttons.begin(), seen->buttons.end());
        // A box without a default button leaves NoButton in the record.
        if (box->defaultButton()) seen->defaultButton = box->standardButton(box->defaultButton());
        // Escape takes the box's escape button, so an OK/Cancel box closed this way answers
        // vbCancel, as the last data row expects.
        if (press == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // The pressed button must be one of the box's own buttons.
            box->button(press)->click();
        }
    });
}

}  // namespace

class MessageBoxServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each style is a sum of vb flags: button set, icon and default button. The default is the
    // first button unless vbDefaultButton2 picks the second, e.g. No on the Yes/No exclamation
    // row.
    void qtDialogShowsTheStyle_data() {
        using B = QMessageBox;
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<B::StandardButton>>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok, no icon") << int(vbOKOnly) << QList{B::Ok} << int(B::NoIcon)
                                     << int(B::Ok) << int(B::Ok) << int(vbOK);
        QTest::newRow("ok/cancel critical, cancel")
            << int(vbOKCancel + vbCritical) << QList{B::Ok, B::Cancel} << int(B::Critical)
            << int(B::Ok) << int(B::Cancel) << int(vbCancel);
        QTest::newRow("yes/no question, no")
            << int(vbYesNo + vbQuestion) << QList{B::Yes, B::No} << int(B::Question) << int(B::Yes)
            << int(B::No) << int(vbNo);
        QTest::newRow("yes/no default no, yes")
            << int(vbYesNo + vbExclamation + vbDefaultButton2) << QList{B::Yes, B::No}
            << int(B::Warning) << int(B::No) << int(B::Yes) << int(vbYes);
        QTest::newRow("retry/cancel information, retry")
            << int(vbRetryCancel + vbInformation) << QList{B::Retry, B::Cancel}
            << int(B::Information) << int(B::Retry) << int(B::Retry) << int(vbRetry);
        QTest::newRow("ok/cancel closed with escape")
            << int(vbOKCancel) << QList{B::Ok, B::Cancel} << int(B::NoIcon) << int(B::Ok)
            << int(B::NoButton) << int(vbCancel);
    }

    void qtDialogShowsTheStyle() {
        QFETCH(int, style);
        QFETCH(QList<QMessageBox::StandardButton>, buttons);
        QFETCH(int, icon);
        QFETCH(int, defaultButton);
        QFETCH(int, press);
        QFETCH(int, answer);
        SeenDialog seen;
        testsupport::ModalDialogDriver driver;
        answerNextDialog(driver, &seen, QMessageBox::StandardButton(press));
        // MsgBox runs the box modally and returns only after the driver's answer has pressed a
        // button.
        QCOMPARE(MsgBox(QStringLiteral("스팸 메일을 삭제할까요?"), style, QStringLiteral("펠로린")),
                 answer);
        QCOMPARE(seen.title, QStringLiteral("펠로린"));
        QCOMPARE(seen.text, QStringLiteral("스팸 메일을 삭제할까요?"));
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.defaultButton), defaultButton);
    }

    void qtDialogWithoutTitleShowsPromptAsPlainText() {
        SeenDialog seen;
        testsupport::ModalDialogDriver driver;
        answerNextDialog(driver, &seen, QMessageBox::Ok);
        // Called with neither style nor title; the markup-like prompt must come through literally
        // because the box uses plain text.
        QCOMPARE(MsgBox(QStringLiteral("<b>a@b.com</b> & co")), int(vbOK));
        // No title of its own: the product's name, never the program file's.
        QCOMPARE(seen.title, QStringLiteral("펠로린"));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.text, QStringLiteral("<b>a@b.com</b> & co"));
    }

    // The interface is Korean: Qt's own texts on standard buttons too, in
    // every program (this test's application was set up like the others).
    void standardButtonsReadKorean_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("OK") << int(vbOKOnly);
        QTest::newRow("OK, Cancel") << int(vbOKCancel);
        QTest::newRow("Yes, No, Cancel") << int(vbYesNoCancel);
        QTest::newRow("Abort, Retry, Ignore") << int(vbAbortRetryIgnore);
        QTest::newRow("Retry, Cancel") << int(vbRetryCancel);
    }

    void standardButtonsReadKorean() {
        QFETCH(int, style);
        QStringList texts;
        testsupport::ModalDialogDriver driver;
        // Any button closes the box; only the button texts matter here.
        driver.answerNext<QMessageBox>([&texts](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            box->buttons().front()->click();
        });
        MsgBox(QStringLiteral("지운 편지함을 비우시겠습니까?"), style, QStringLiteral("펠로린"));
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts) {
            // 0xAC00 to 0xD7A3 is the Unicode block of Hangul syllables; one such character per
            // button text is enough.
            const bool hangul = std::any_of(text.begin(), text.end(), [](QChar c) {
                return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
            });
            // On failure, all the button texts are printed together.
            QVERIFY2(hangul, qPrintable(texts.join(QStringLiteral(", "))));
        }
    }

    void scriptedBoxesAnswerInOrderAndReportSurprises() {
        ShownBox outer;
        {
            ScriptedMessageBoxes script;
            script.expect(vbYes, QStringLiteral("삭제"));
            script.expect(vbOK);
            QCOMPARE(MsgBox(QStringLiteral("정말 삭제할까요?"), vbYesNo + vbQuestion), int(vbYes));
            QCOMPARE(MsgBox(QStringLiteral("끝"), vbOKOnly, QStringLiteral("펠로린")), int(vbOK));
            QVERIFY(script.failures().isEmpty());
            // Each box shown is recorded in order, with its title, whether or not it was expected.
            QCOMPARE(script.shown().size(), size_t(2));
            QCOMPARE(script.shown()[1].title, QStringLiteral("펠로린"));

            // Nobody expected these: the safe answer, and a failure each.
            QCOMPARE(MsgBox(QStringLiteral("surprise"), vbYesNo), int(vbNo));
            QCOMPARE(MsgBox(QStringLiteral("surprise"), vbOKCancel), int(vbCancel));
            // This expectation's text differs from the prompt, so it does not answer the next box.
            // That box counts as unexpected and the expectation stays unmet.
            script.expect(vbOK, QStringLiteral("other text"));
            QCOMPARE(MsgBox(QStringLiteral("surprise"), vbRetryCancel), int(vbCancel));
            script.expect(vbYes);
            // Three boxes nobody expected, and two expectations never met.
            QCOMPARE(script.failures().size(), 5);
        }
        // The first answerer uninstalled itself; a new one takes the boxes.
        ScriptedMessageBoxes second;
        second.expect(vbOK);
        QCOMPARE(MsgBox(QStringLiteral("x")), int(vbOK));
        QVERIFY(second.failures().isEmpty());
    }

    void scriptedAnswerMustBeAButtonOfTheBox() {
        ScriptedMessageBoxes script;
        script.expect(vbYes);
        // An answer that is not a button of the box is not used: the OK-only box still answers
        // vbOK, and one failure is recorded.
        QCOMPARE(MsgBox(QStringLiteral("ok only")), int(vbOK));
        QCOMPARE(script.failures().size(), 1);
    }

    void nativeBoxesReachTheServiceOnTheUserInterfaceThread() {
        // Stands in for the real backend: it records the box and the thread it ran on, and answers
        // vbNo.
        struct Recorder : MessageBoxBackend {
            ShownBox box;
            QThread* thread = nullptr;
            int show(const ShownBox& b, QWidget*) override {
                box = b;
                thread = QThread::currentThread();
                return vbNo;
            }
        } recorder;
        // The previous backend is returned so that it can be restored at the end of the test.
        MessageBoxBackend* old = setMessageBoxBackend(&recorder);
        installNativeMessageBoxRoute();

        // MessageBoxA takes CP949 bytes; the service must decode them back into the Korean
        // QStrings compared below.
        const std::string text = platform::codepage::utf8ToCp949("주소록을 열 수 없습니다");
        const std::string caption = platform::codepage::utf8ToCp949("펠로린");
        int answer = 0;
        std::thread worker([&] {
            answer = platform::MessageBoxA(0, text.c_str(), caption.c_str(),
                                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
        });
        // QTRY_VERIFY processes events while waiting, which lets the box reach the backend on this
        // thread. The worker waits for that answer, so it is joined only afterwards.
        QTRY_VERIFY(recorder.thread != nullptr);
        worker.join();
        QCOMPARE(answer, platform::IDNO);
        QCOMPARE(recorder.thread, QThread::currentThread());
        QCOMPARE(recorder.box.prompt, QStringLiteral("주소록을 열 수 없습니다"));
        QCOMPARE(recorder.box.title, QStringLiteral("펠로린"));
        // The flags MB_YESNO | MB_ICONEXCLAMATION are expected to arrive as the style vbYesNo +
        // vbExclamation.
        QCOMPARE(recorder.box.style, int(vbYesNo + vbExclamation));

        // Clears the native route before the original backend is restored.
        platform::SetMessageBoxHandler({});
        setMessageBoxBackend(old);
    }

    void doEventsRunsPendingEvents() {
        bool ran = false;
        // Queued, so the lambda runs only once events are processed, which is exactly what
        // DoEvents must do.
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        QVERIFY(!ran);
        DoEvents();
        QVERIFY(ran);
    }
};

QTEST_MAIN(MessageBoxServiceTest)
#include "message_box_service_test.moc"
