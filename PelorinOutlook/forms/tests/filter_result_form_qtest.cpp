// The check log fed by the engine: newest first, at most 101 rows, greyed on
// close, sorted by a header click, opening a listed mail, and the friend and
// spammer buttons over the selected rows.
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "mailclient/model/inspectors.h"
#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/testing/test_support.h"

using forms::FilterResultForm;
using PelorinControl::PLImageButton;

namespace {

// The reader's view of a mail as the check leaves it for the verdict.
class Reader : public engine::VerdictReader {
public:
    // Gives ApplyFilterResult a fixed sender name and address, so every row shows these whatever
    // the mail's From line says; only the mail itself comes from the delivery, and its EntryID
    // becomes the row's tag.
    Reader(formtest::ItemPtr item, QString name, QString email)
        : item_(std::move(item)), name_(std::move(name)), email_(std::move(email)) {}
    formtest::ItemPtr Item() override { return item_; }
    QString FromName() override { return name_; }
    QString FromEmail() override { return email_; }

private:
    formtest::ItemPtr item_;
    QString name_, email_;
};

// Collects a row's texts in column order; used on the header item, it gives the column captions.
QStringList rowTexts(const QTreeWidgetItem* row) {
    QStringList texts;
    for (int column = 0; column < row->columnCount(); ++column) texts << row->text(column);
    return texts;
}

}  // namespace

class FilterResultFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hook is installed after the profile, and both friend options are off before any mail is
    // judged; without the hook, judged mails never reach the log, as the last test shows.
    void init() {
        profile_ = std::make_unique<formtest::FormProfile>();
        engine::Option_OnlyFriend_Use = engine::Option_FriendPass_Use = vb::False;
        hook_ = std::make_unique<forms::FilterResultFormHook>();
    }
    // Tears down in reverse order: the hook goes first, then every loaded form, then the mail
    // profile.
    void cleanup() {
        hook_.reset();
        gui::UnloadAllForms();
        profile_.reset();
    }

    // A judged mail goes through the engine into the log.
    formtest::ItemPtr judge(const QString& subject, const QString& filter = QString(),
                            const QString& comment = QString(),
                            const std::string& from = "Kim <kim@example.com>") {
        // Delivers a new mail and applies a fresh result to it; leaving filter and comment empty
        // gives the row of a normal mail.
        auto mail = profile_->deliver(formtest::FormProfile::message(subject.toStdString(), from));
        engine::CheckResult result = engine::NewCheckResult();
        result.filterName = filter;
        result.comment = comment;
        Reader reader(mail, QStringLiteral("김철수"), QStringLiteral("kim@example.com"));
        engine::ApplyFilterResult(reader, result);
        return mail;
    }

    // Usable only after the first judged mail has created the form; before that, Loaded gives
    // null.
    QTreeWidget* list() { return gui::Loaded<FilterResultForm>()->ResultListView(); }

    void firstJudgedMailCreatesItHidden() {
        QCOMPARE(gui::Loaded<FilterResultForm>(), nullptr);
        auto mail = judge(QStringLiteral("안녕하세요"));
        auto* form = gui::Loaded<FilterResultForm>();
        QVERIFY(form);
        QVERIFY(form->isHidden());
        QCOMPARE(form->windowTitle(), QStringLiteral("검사기록"));
        QTreeWidgetItem* header = list()->headerItem();
        QCOMPARE(rowTexts(header), (QStringList{"보낸이", "이메일", "제목", "필터", "내용"}));
        // A normal mail: empty filter and comment; the tag is the mail's EntryID.
        QCOMPARE(rowTexts(list()->topLevelItem(0)),
                 (QStringList{"김철수", "kim@example.com", "안녕하세요", "", ""}));
        QCOMPARE(gui::listview::Tag(list()->topLevelItem(0)), mail->EntryID());
        for (const char* name : {"cmdClose", "cmdDetail", "cmdClear", "cmdFriend", "cmdSpammer"})
            QVERIFY2(form->findChild<PLImageButton*>(name), name);
    }

    // 150 mails judged, 101 rows kept: row 0 is mail 150 and row 100 is mail 50, so the older
    // mails 1 to 49 fell off the bottom.
    void keepsTheNewest101NewestFirst() {
        for (int n = 1; n <= 150; ++n) judge(QStringLiteral("mail %1").arg(n));
        QCOMPARE(list()->topLevelItemCount(), 101);
        QCOMPARE(list()->topLevelItem(0)->text(2), QStringLiteral("mail 150"));
        QCOMPARE(list()->topLevelItem(100)->text(2), QStringLiteral("mail 50"));
    }

    void closingGreysTheRowsShownSoFar() {
        judge(QStringLiteral("before"), QStringLiteral("스패머"),
              QStringLiteral("kim@example.com"));
        auto* form = gui::Loaded<FilterResultForm>();
        form->show();
        QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("filter_result_form")).isEmpty());
        QVERIFY(!form->close());  // the close box only hides it
        QVERIFY(form->isHidden());
        QCOMPARE(gui::Loaded<FilterResultForm>(), form);
        // Judged after the close, this mail becomes row 0 and keeps the default colour, while the
        // earlier row, now row 1, is grey in all five columns.
        judge(QStringLiteral("after"));
        QCOMPARE(list()->topLevelItem(0)->text(2), QStringLiteral("after"));
        // NoBrush means no foreground was set on the column, so it draws in the list's default
        // colour.
        QCOMPARE(list()->topLevelItem(0)->foreground(2).style(), Qt::NoBrush);  // normal colour
        for (int column = 0; column < 5; ++column)
            QCOMPARE(list()->topLevelItem(1)->foreground(column).color(), QColor(0xCCCCCC));
    }

    void headerClicksSortAscendingThenDescending() {
        // Judged in the order b, c, a, so newest first reads acb.
        for (const char* subject : {"b", "c", "a"}) judge(QString::fromLatin1(subject));
        auto* form = gui::Loaded<FilterResultForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QHeaderView* header = list()->header();
        // Ten pixels into the subject column's header section at half its height, so the click
        // lands on column 2.
        const QPoint subjectHeader(header->sectionViewportPosition(2) + 10, header->height() / 2);
        auto subjects = [this] {
            QString order;
            for (int n = 0; n < list()->topLevelItemCount(); ++n)
                order += list()->topLevelItem(n)->text(2);
            return order;
        };
        QCOMPARE(subjects(), QStringLiteral("acb"));  // newest first
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subjectHeader);
        QCOMPARE(subjects(), QStringLiteral("abc"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subjectHeader);
        QCOMPARE(subjects(), QStringLiteral("cba"));
    }

    void doubleClickAndEnterOpenTheMail() {
        auto first = judge(QStringLiteral("first"));
        judge(QStringLiteral("second"));
        auto* form = gui::Loaded<FilterResultForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto inspectors = profile_->application().Inspectors();
        // Row 1 is the older mail, first, since rows are newest first; the single click selects it
        // before the double click opens it.
        QTreeWidgetItem* row = list()->topLevelItem(1);
        const QPoint centre = list()->visualItemRect(row).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, centre);
        // The double click opens exactly one inspector, and it shows the mail whose EntryID is the
        // row's tag.
        QCOMPARE(inspectors->Count(), 1);
        QCOMPARE(inspectors->Item(1)->CurrentItem()->EntryID(), first->EntryID());

        list()->setFocus();
        // Return on the focused list opens the selected row's mail again, giving a second
        // inspector.
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(inspectors->Count(), 2);

        // A mail gone since it was listed: nothing happens.
        first->Delete();
        form->cmdDetail_Click();
        QCOMPARE(inspectors->Count(), 2);
    }

    void clearRemovesEveryRow() {
        judge(QStringLiteral("one"));
        judge(QStringLiteral("two"));
        // A real mouse click on cmdClear, so the button's own click path empties the list.
        QTest::mouseClick(gui::Loaded<FilterResultForm>()->findChild<PLImageButton*>("cmdClear"),
                          Qt::LeftButton);
        QCOMPARE(list()->topLevelItemCount(), 0);
    }

    void friendAndSpammerButtonsAddTheSendersOfTheSelectedRows() {
        PelorinEmail emails;
        emails.InitPelorinEmail(QString::fromStdString((profile_->home() / "email.dat").string()));
        // A local email list is made the global one for this test and cleared at its end; both Ask
        // options are off, with format 0 and no name, so the adds run without a question.
        engine::UserEmailList = &emails;
        engine::Option_ToFriend_Ask = engine::Option_ToSpammer_Ask = vb::False;
        engine::Option_ToFriend_Format = engine::ToSpammerFormat = 0;
        engine::Option_ToFriend_Name = engine::ToSpammerName = vb::False;
        judge(QStringLiteral("a"), {}, {}, "A <a@example.com>");
        auto b = judge(QStringLiteral("b"), {}, {}, "B <b@example.com>");
        judge(QStringLiteral("c"), {}, {}, "C <c@example.com>");
        auto* form = gui::Loaded<FilterResultForm>();
        list()->topLevelItem(2)->setSelected(true);  // a
        list()->topLevelItem(0)->setSelected(true);  // c

        gui::ScriptedMessageBoxes boxes;
        // One confirmation box for the whole selection, answered OK.
        boxes.expect(gui::vbOK, QStringLiteral("선택한 메일을 친구로 추가하였습니다."));
        QTest::mouseClick(form->findChild<PLImageButton*>("cmdFriend"), Qt::LeftButton);
        QStringList friends;
        emails.MoveFirst();
        while (emails.GetNextData() != vb::False)
            friends << QString::number(emails.Filter_Flag()) + " " + emails.Filter_Email();
        QCOMPARE(friends, (QStringList{"1 c@example.com", "1 a@example.com"}));  // first row first

        // A listed mail that is gone since: the error box, the rows before it stay done.
        list()->clearSelection();
        list()->topLevelItem(0)->setSelected(true);  // c
        list()->topLevelItem(1)->setSelected(true);  // b, deleted below
        // b is deleted after being selected: c, row 0, is added first, then b's mail is not found
        // and the error box shows, so c stays a spammer while nothing is added for b.
        b->Delete();
        boxes.expect(gui::vbOK, QStringLiteral("스패머로 추가하는데 실패했습니다."));
        form->cmdSpammer_Click();
        QStringList spammers;
        emails.MoveFirst();
        // Deleted entries keep their record with Filter_Del set, so they are skipped along with
        // the friend entries.
        while (emails.GetNextData() != vb::False)
            if (emails.Filter_Del() == vb::False && emails.Filter_Flag() == 0)
                spammers << emails.Filter_Email();
        QCOMPARE(spammers, QStringList{"c@example.com"});
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        // Cleared before the local list goes out of scope.
        engine::UserEmailList = nullptr;
    }

    // With the hook dropped before the first judgement, no log form is ever created.
    void withoutTheHookNothingIsListed() {
        hook_.reset();
        judge(QStringLiteral("unlisted"));
        QCOMPARE(gui::Loaded<FilterResultForm>(), nullptr);
    }

private:
    // Both are made afresh in init for each test and destroyed in cleanup, hook first.
    std::unique_ptr<formtest::FormProfile> profile_;
    std::unique_ptr<forms::FilterResultFormHook> hook_;
};

// QTEST_MAIN supplies the application object the forms need and runs each private slot as a test,
// with init and cleanup around each one.
QTEST_MAIN(FilterResultFormTest)
#include "filter_result_form_qtest.moc"
