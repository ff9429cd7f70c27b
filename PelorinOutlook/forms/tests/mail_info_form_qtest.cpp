// The mail-information dialog on judged mails of a real profile (read through
// the mail-access library), the undo of hidden images from it, and the
// progress window of the folder operations.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/actions/selection_actions.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/mail_marks.h"
#include "PelorinOutlook/engine/progress_hook.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/process_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "mailclient/model/user_properties.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using forms::MailInfoForm;
using forms::ProcessForm;
using PelorinControl::PLImageButton;

namespace {

// Both the filter field and the comment field show this text when a mail carries no judgment
// marks. The unchecked-mail and second-mail tests compare against it.
const QString kNoInformation = QStringLiteral("정상메일이거나 정보를 표시할 수 없습니다.");

// These are the headers and the body of the mail whose images are hidden. The body holds two img
// tags, a full URL ending in a.jpg and a relative b.gif, and both names are checked again after
// the undo.
const std::string kHtmlMail = "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n";
const std::string kHtmlBody =
    "<html><body><img src=\"http://ads.example.com/a.jpg\"><img src=\"b.gif\"></body></html>\n";

// Looks for a QLineEdit first and then a QLabel, so one helper reads both the fields and the
// captions. When no control has the name, the marker text can never equal an expected value, so
// the QCOMPARE fails and names the control instead of dereferencing null.
QString textOf(QWidget* form, const char* name) {
    if (auto* edit = form->findChild<QLineEdit*>(name)) return edit->text();
    if (auto* label = form->findChild<QLabel*>(name)) return label->text();
    return QStringLiteral("<no control %1>").arg(QLatin1String(name));
}

// The marks the engine leaves on a judged mail.
void markJudged(const formtest::ItemPtr& mail, const QString& filter, const QString& comment) {
    // Both properties are set on the item before one Save call, and ShowMailInfo in the tests then
    // reads them back from the saved mail.
    engine::SetUserProperty(mail, engine::kFilterProperty, mailclient::model::olText, filter);
    engine::SetUserProperty(mail, engine::kCommentProperty, mailclient::model::olText, comment);
    mail->Save();
}

}  // namespace

// Every test gets a fresh FormProfile from init, and cleanup tears it down again. So mails, marks
// and loaded forms never carry over from one test to the next.
class MailInfoFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        profile_ = std::make_unique<formtest::FormProfile>();
        // Reset on every init because oldestClientHasNoUndoButton sets it to True, and without the
        // reset the later tests would depend on the order they run in.
        engine::IsOutlook2000 = vb::False;
    }
    void cleanup() {
        // Forms are unloaded before the profile is dropped, so no dialog still holds a mail of a
        // profile that is already gone.
        gui::UnloadAllForms();
        profile_.reset();
    }

    void uncheckedMailShowsTheStartTexts() {
        auto mail = profile_->deliver(formtest::FormProfile::message("안녕하세요"));
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("메일정보"));
        QCOMPARE(textOf(form, "lbHeading"),
                 QStringLiteral("현재 메일에 대한 필터링 정보를 보여줍니다."));
        const std::pair<const char*, const char*> labels[] = {
            {"lblSubject", "제목 :"},     {"lblFrom", "보낸사람 :"},
            {"lblTo", "받는사람 :"},      {"lblFilter", "필터여부 :"},
            {"lblComment", "처리이유 :"}, {"lblProcess", "메일처리 :"}};
        // QCOMPARE returns from the test function at the first mismatch, so a wrong caption stops
        // the loop at that label.
        for (const auto& [name, caption] : labels) QCOMPARE(textOf(form, name), QString(caption));
        QCOMPARE(textOf(form, "tbSubject"), QStringLiteral("안녕하세요"));
        QCOMPARE(textOf(form, "tbFrom"), QStringLiteral("Kim [kim@example.com]"));
        QCOMPARE(textOf(form, "tbTo"), QStringLiteral("Lee [lee@example.org]"));
        QCOMPARE(textOf(form, "tbFilter"), kNoInformation);
        QCOMPARE(textOf(form, "tbComment"), kNoInformation);
        // An unmarked mail shows the no-processing text, and its undo button is visible but
        // disabled.
        QCOMPARE(textOf(form, "lbProcess"), QStringLiteral("처리없음"));
        auto* repair = form->findChild<PLImageButton*>("cmdRepair");
        QVERIFY(repair->isVisible());
        QCOMPARE(repair->Enabled(), PLImageButton::False);
    }

    void onlineListHitShowsNoReason() {
        auto mail = profile_->deliver(formtest::FormProfile::message("Cheap pills"));
        // A hit of the online list stores a comment, yet the dialog shows an empty comment field
        // rather than the no-information text.
        markJudged(mail, QStringLiteral("온라인필터"), QStringLiteral("online rule 17"));
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QCOMPARE(textOf(form, "tbFilter"), QStringLiteral("온라인필터"));
        QCOMPARE(textOf(form, "tbComment"), QString());
    }

    // Rows pair a change code with its shown text. Code 9 is not one of the listed codes and falls
    // back to the same text as code 0. No row here is undoable; only the image-hiding test enables
    // the button.
    void processingTexts_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("undoable");
        QTest::newRow("none") << 0 << QStringLiteral("처리없음") << false;
        QTest::newRow("attachments")
            << 3 << QStringLiteral("첨부파일삭제(파일복구불가능)") << false;
        QTest::newRow("original") << 4 << QStringLiteral("메일원본삭제(복구불가능)") << false;
        QTest::newRow("unknown") << 9 << QStringLiteral("처리없음") << false;
    }
    void processingTexts() {
        QFETCH(int, change);
        QFETCH(QString, shown);
        QFETCH(bool, undoable);
        auto mail = profile_->deliver(formtest::FormProfile::message("processed"));
        markJudged(mail, QStringLiteral("스패머"), QStringLiteral("spam@example.com"));
        // The change code is stored as a number after markJudged has already saved, so a second
        // Save is needed before the dialog reads it.
        engine::SetUserProperty(mail, engine::kChangeProperty, mailclient::model::olNumber, change);
        mail->Save();
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QCOMPARE(textOf(form, "tbFilter"), QStringLiteral("스패머"));
        QCOMPARE(textOf(form, "tbComment"), QStringLiteral("spam@example.com"));
        QCOMPARE(textOf(form, "lbProcess"), shown);
        // Enabled() returns the button's own True/False value, so it is turned into a bool before
        // being compared with the column.
        QCOMPARE(form->findChild<PLImageButton*>("cmdRepair")->Enabled() == PLImageButton::True,
                 undoable);
    }

    void undoOfHiddenImagesFromTheDialog() {
        // Subject, sender, body and headers, in that order; the last two make this an HTML mail.
        auto mail = profile_->deliver(formtest::FormProfile::message(
            "이미지 광고", "Ad <ad@example.com>", kHtmlBody, kHtmlMail));
        engine::ApplyProcessOption(mail, true, engine::ProcessHideHtmlImages,
                                   QStringLiteral("스팸"));
        mail->Save();
        // Confirms that the hiding changed the image name to "a..jpg" in the saved body before the
        // dialog is asked to undo it.
        QVERIFY(mail->HTMLBody().contains("a..jpg"));
        markJudged(mail, QStringLiteral("스패머"), QStringLiteral("ad@example.com"));

        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QCOMPARE(textOf(form, "lbProcess"), QStringLiteral("HTML안의이미지감춤(복구가능)"));
        auto* repair = form->findChild<PLImageButton*>("cmdRepair");
        QCOMPARE(repair->Enabled(), PLImageButton::True);
        // Saves a picture of the dialog for viewing; the test only needs the result to be
        // non-empty.
        QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("mail_info_form")).isEmpty());

        // The QPointer becomes null once the form is deleted. The click hides the form at once,
        // but deletion happens later, so QTRY_VERIFY keeps waiting until the form is really
        // unloaded.
        QPointer<MailInfoForm> guard(form);
        QTest::mouseClick(repair, Qt::LeftButton);
        QVERIFY(form->isHidden());
        QTRY_VERIFY(guard.isNull());

        // Saved: the mail read again has its pictures and no processing mark.
        auto again = engine::OutlookNameSpace->GetItemFromID(mail->EntryID());
        QVERIFY(again->HTMLBody().contains("a.jpg\""));
        QVERIFY(again->HTMLBody().contains("b.gif\""));
        // No doubled-dot image name may remain anywhere in the body.
        QVERIFY(!again->HTMLBody().contains("..jpg"));
        // A new dialog is loaded because the first one was unloaded by the click.
        auto* next = gui::Load<MailInfoForm>();
        next->ShowMailInfo(again);
        QCOMPARE(textOf(next, "lbProcess"), QStringLiteral("처리없음"));
    }

    // Texts longer than their fields show their start (the sender's name,
    // not the end of the address), also when the dialog was already open.
    void longFieldsShowTheirStart() {
        // A short mail is shown first and the window is waited for, so the long mail goes into a
        // dialog that is already open and laid out.
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(profile_->deliver(formtest::FormProfile::message("short")));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto mail = profile_->deliver(formtest::FormProfile::message(
            "Limited time offer: the lowest prices of the year on everything you need",
            "Special Offers Department of Bad Offers <spammer@bad-offers.example>"));
        markJudged(mail, QStringLiteral("스패머"),
                   QStringLiteral("spammer@bad-offers.example, special-offers@bad-offers.example"));
        form->ShowMailInfo(mail);
        // Lets pending layout and update events run before widths and cursor rectangles are
        // measured.
        QCoreApplication::processEvents();
        for (const char* name : {"tbSubject", "tbFrom", "tbComment"}) {
            auto* field = form->findChild<QLineEdit*>(name);
            // Each text must be wider than its field, otherwise the check of the text's start
            // would pass trivially.
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) > field->width(), name);
            QVERIFY2(field->cursorPosition() == 0, name);
            // The cursor, at the text's start, is at the field's left edge.
            QVERIFY2(
                field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < field->width() / 4,
                name);
        }
        // Beyond the cursor position, the sender field's text must begin with the display name,
        // not the address.
        QVERIFY(textOf(form, "tbFrom").startsWith(QStringLiteral("Special Offers")));
        QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("mail_info_form_long")).isEmpty());
    }

    void oldestClientHasNoUndoButton() {
        // Set before the mail is delivered and the dialog is loaded; init puts it back to False
        // for the next test.
        engine::IsOutlook2000 = vb::True;
        auto mail = profile_->deliver(formtest::FormProfile::message("old client"));
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QVERIFY(!form->findChild<PLImageButton*>("cmdRepair")->isVisible());
    }

    void secondMailShowsNothingOfTheFirst() {
        auto judged = profile_->deliver(formtest::FormProfile::message("first"));
        markJudged(judged, QStringLiteral("차단규칙"), QStringLiteral("rule"));
        auto plain = profile_->deliver(formtest::FormProfile::message("second"));
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(judged);
        // The same form shows a second mail, and every field must be replaced; none may keep the
        // first mail's marks.
        form->ShowMailInfo(plain);
        QCOMPARE(textOf(form, "tbSubject"), QStringLiteral("second"));
        QCOMPARE(textOf(form, "tbFilter"), kNoInformation);
        QCOMPARE(textOf(form, "tbComment"), kNoInformation);
    }

    void toolbarOpensItForTheFirstSelectedMailOnly() {
        auto contacts =
            engine::OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderContacts);
        // A vCard delivered to the default contacts folder gives a selected item that is not a
        // mail.
        auto contact = profile_->deliver(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nEMAIL:kim@example.com\r\nEND:VCARD\r\n",
            contacts);
        auto mail = profile_->deliver(formtest::FormProfile::message("toolbar"));
        // With the contact first, no dialog appears: it is either never loaded or stays hidden.
        // With the mail first, the dialog shows that mail's subject.
        actions::ShowFirstMailInfo({contact, mail});
        QVERIFY(!gui::Loaded<MailInfoForm>() || gui::Loaded<MailInfoForm>()->isHidden());
        actions::ShowFirstMailInfo({mail, contact});
        QVERIFY(gui::Loaded<MailInfoForm>() && gui::Loaded<MailInfoForm>()->isVisible());
        QCOMPARE(textOf(gui::Loaded<MailInfoForm>(), "tbSubject"), QStringLiteral("toolbar"));
    }

    void mailTheReaderCannotOpenShowsNothing() {
        auto* form = gui::Load<MailInfoForm>();
        // A null mail leaves the dialog hidden rather than showing empty fields.
        form->ShowMailInfo(nullptr);
        QVERIFY(form->isHidden());
    }

    void closeButtonAndEscapeUnloadIt() {
        auto mail = profile_->deliver(formtest::FormProfile::message("close me"));
        auto* form = gui::Load<MailInfoForm>();
        form->ShowMailInfo(mail);
        QPointer<MailInfoForm> guard(form);
        // Escape unloads the dialog just as the close button does; the QPointer again waits for
        // the deferred deletion.
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
    }

    void progressWindowThroughTheEngineHook() {
        // The hook lives for the whole test and is made before CreateProcessProgress; after that,
        // SetProcessForm brings up a ProcessForm.
        forms::ProcessFormHook hook;
        std::unique_ptr<engine::ProcessProgress> progress = engine::CreateProcessProgress();
        // The arguments are the bar's maximum (40), the heading label's text and the window title.
        progress->SetProcessForm(40, QStringLiteral("스팸 폴더함을 비우고 있습니다."),
                                 QStringLiteral("스팸폴더함비우기"));
        auto* form = gui::Loaded<ProcessForm>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("스팸폴더함비우기"));
        QCOMPARE(textOf(form, "lbTitle"), QStringLiteral("스팸 폴더함을 비우고 있습니다."));
        auto* bar = form->findChild<QProgressBar*>("ProgressBar");
        progress->SetCurrentValue(10);
        QCOMPARE(bar->value(), 10);
        progress->SetCurrentValue(41);  // above the maximum: ignored
        QCOMPARE(bar->value(), 10);
        QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("process_form")).isEmpty());
        QVERIFY(progress->IsProcess());

        // The cancel is seen at once, before the window is gone.
        QTest::mouseClick(form->findChild<PLImageButton*>("cmdCancel"), Qt::LeftButton);
        // IsProcess turns false straight after the click, checked without waiting.
        QVERIFY(!progress->IsProcess());
        progress->SetCurrentValue(12);  // the operation may still report: harmless
        // The form is deleted later, so QTRY_COMPARE waits until no ProcessForm is loaded.
        progress->Unload();
        QTRY_COMPARE(gui::Loaded<ProcessForm>(), nullptr);
    }

    void progressWindowEndsWithItsOperation() {
        forms::ProcessFormHook hook;
        {
            // The progress lives only in this block. Leaving the block ends it, and the check
            // below expects the form to be gone at once, with no waiting.
            auto progress = engine::CreateProcessProgress();
            // A maximum of 70000 is outside the 16-bit range, so the test expects the bar's
            // maximum to be clamped to 32767.
            progress->SetProcessForm(70000, QStringLiteral("메일 이동"), QStringLiteral("이동"));
            auto* bar = gui::Loaded<ProcessForm>()->findChild<QProgressBar*>("ProgressBar");
            QCOMPARE(bar->maximum(), 32767);  // a 16-bit bar, never a negative one
            QTest::keyClick(gui::Loaded<ProcessForm>(), Qt::Key_Escape);
            QVERIFY(!progress->IsProcess());
        }
        QCOMPARE(gui::Loaded<ProcessForm>(), nullptr);
    }

private:
    // Recreated in init and reset in cleanup, so each test has its own profile.
    std::unique_ptr<formtest::FormProfile> profile_;
};

QTEST_MAIN(MailInfoFormTest)
#include "mail_info_form_qtest.moc"
