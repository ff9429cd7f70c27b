// The sender and subject actions on real mails of a Maildir profile, through
// the mail-access library: the entries they make (address, domain, with
// name), what they refuse, where the mail ends, the dialogs driven as a user
// would, and the "don't ask again" choices kept in the registry.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinCommon/save_failures.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/actions/selection_actions.h"
#include "PelorinOutlook/actions/sender_actions.h"
#include "PelorinOutlook/actions/tests/action_profile.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/forms/to_spammer_form.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using actiontest::ActionProfile;
using actiontest::ItemPtr;
using forms::AddSenderForm;
using PelorinControl::PLImageButton;

namespace {

const QString kInbox = QStringLiteral("받은 편지함");
const QString kSpamFolder = QStringLiteral("[펠로린함]");

template <class T>
T* control(QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

void press(QWidget* form, const char* button) {
    QTest::mouseClick(control<PLImageButton>(form, button), Qt::LeftButton);
}

QString labelText(QWidget* form, const char* name) {
    return control<QLabel>(form, name)->text();
}

}  // namespace

class SenderActionsTest : public QObject {
    Q_OBJECT

    ActionProfile profile;
    std::unique_ptr<testsupport::ModalDialogDriver> driver;  // fails on a dialog nobody expected
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;        // fails on a box nobody expected

    void verifyNoSurprises() {
        QVERIFY2(driver->failures().isEmpty(), qPrintable(driver->failures().join(u'\n')));
        QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join(u'\n')));
    }

    // The words of the live rules, in list order.
    QStringList ruleWords() {
        QStringList words;
        profile.rules.MoveFirst();
        while (profile.rules.GetNextData() != vb::False)
            if (profile.rules.Filter_Del() == vb::False) words << profile.rules.Filter_Word();
        return words;
    }

    // The verdict the engine gives a new mail now.
    engine::FilterResultRow checkNewMail(const std::string& bytes) {
        auto item = profile.deliver(bytes);
        PLMapiMessage reader;
        if (!reader.GetMailInfo(item)) return {};
        engine::RecordedFilterResults().clear();
        engine::CheckMail(reader, true);
        reader.ReleaseMailInfo();
        return engine::RecordedFilterResults().empty() ? engine::FilterResultRow{}
                                                       : engine::RecordedFilterResults().back();
    }

private Q_SLOTS:
    void init() {
        profile.setUp();
        driver = std::make_unique<testsupport::ModalDialogDriver>();
        boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    }
    void cleanup() {
        gui::UnloadAllForms();
        boxes.reset();
        driver.reset();
        profile.tearDown();
    }

    // Without the dialog the entry comes from the stored options, the name
    // after the address; an entry outside the list's format is not added,
    // but the other list loses that text and the mail still moves.
    void friendWithoutDialog_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("added");
        QTest::newRow("address") << "Kim <kim@example.com>" << 0 << false << "kim@example.com"
                                 << true;
        QTest::newRow("domain and name") << "=?utf-8?B?6rmA7LKg7IiY?= <kim@example.com>" << 1
                                         << true << "@example.com,김철수" << true;
        QTest::newRow("address and name")
            << "Kim <kim@example.com>" << 0 << true << "kim@example.com,Kim" << true;
        QTest::newRow("name with a comma")
            << "\"Kim, C.\" <kim@example.com>" << 0 << true << "kim@example.com,Kim, C." << false;
        QTest::newRow("no at sign, domain") << "postmaster" << 1 << false << "" << false;
        QTest::newRow("no at sign, domain and name")
            << "Local <postmaster>" << 1 << true << ",Local" << false;
    }
    void friendWithoutDialog() {
        QFETCH(QString, from);
        QFETCH(int, format);
        QFETCH(bool, withName);
        QFETCH(QString, entry);
        QFETCH(bool, added);
        engine::Option_ToFriend_Ask = vb::False;
        engine::Option_ToFriend_Format = int16_t(format);
        engine::Option_ToFriend_Name = withName ? vb::True : vb::False;
        profile.emails.AddEmailData(entry.isEmpty() ? QStringLiteral("x") : entry, 0, 3);
        profile.emails.AddEmailData(QStringLiteral("other@example.com"), 0, 0);
        auto mail = profile.deliver(actiontest::mailFrom(from.toStdString(), "hello"),
                                    engine::DefaultSpamFolder);

        QCOMPARE(actions::AddSenderToFriendList(mail), vb::True);

        QStringList expected;
        if (entry.isEmpty()) expected << QStringLiteral("S:x");
        expected << QStringLiteral("S:other@example.com");
        if (added) expected << QStringLiteral("F:") + entry;
        QCOMPARE(profile.savedEntries(), expected);
        QCOMPARE(ActionProfile::folderOf(mail), kInbox);
        verifyNoSurprises();
    }

    // The friend dialog shows the sender's parts; the user's choices compose
    // the entry (name first), are stored in the registry at once, and with
    // "don't ask" ticked the next mail goes in without the dialog, in the
    // stored format.
    void friendDialogChoicesAreKept() {
        auto first = profile.deliver(
            actiontest::mailFrom("=?utf-8?B?6rmA7LKg7IiY?= <kim@example.com>", "first"),
            engine::DefaultSpamFolder);
        profile.emails.AddEmailData(QStringLiteral("김철수,@example.com"), 0, 0);
        // What the dialog showed, compared once it closed (a failed check
        // inside the answer would leave the dialog open).
        QStringList shown;
        driver->answerNext<forms::ToFriendForm>([&shown](forms::ToFriendForm* form) {
            shown << form->windowTitle() << labelText(form, "lbTitle") << labelText(form, "lbEmail")
                  << labelText(form, "lbDomain") << labelText(form, "lbName")
                  << QString::number(form->optFormat(0)->isChecked())
                  << QString::number(control<QCheckBox>(form, "cbName")->isChecked());
            QTest::mouseClick(form->optFormat(1), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(control<QCheckBox>(form, "cbName"), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(control<QCheckBox>(form, "cbDontAsk"), Qt::LeftButton, {},
                              QPoint(5, 5));
            testsupport::GrabPicture(form, QStringLiteral("to_friend_form"));
            press(form, "cmdInsert");
        });
        QCOMPARE(actions::AddSenderToFriendList(first), vb::True);
        QCOMPARE(driver->answered(), 1);
        QCOMPARE(shown, (QStringList{
                            QStringLiteral("친구로 추가"),
                            QStringLiteral("이메일, 도메인, 이름을 친구목록에 추가합니다."),
                            QStringLiteral("[kim@example.com]"), QStringLiteral("[@example.com]"),
                            QStringLiteral("[김철수]"), QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(ActionProfile::folderOf(first), kInbox);
        QCOMPARE(ActionProfile::entriesOf(profile.emails),
                 QStringList{QStringLiteral("F:김철수,@example.com")});

        // The choices reached the registry: a fresh load gives them back.
        engine::Option_ToFriend_Ask = vb::True;
        engine::Option_ToFriend_Format = 0;
        engine::Option_ToFriend_Name = vb::False;
        engine::LoadUIOptions();
        QCOMPARE(engine::Option_ToFriend_Ask, vb::False);
        QCOMPARE(engine::Option_ToFriend_Format, int16_t(1));
        QCOMPARE(engine::Option_ToFriend_Name, vb::True);

        // No dialog now (the driver fails on one).
        auto second = profile.deliver(actiontest::mailFrom("Lee <lee@other.org>", "second"),
                                      engine::DefaultSpamFolder);
        QCOMPARE(actions::AddSenderToFriendList(second), vb::True);
        QCOMPARE(ActionProfile::entriesOf(profile.emails),
                 (QStringList{QStringLiteral("F:김철수,@example.com"),
                              QStringLiteral("F:@other.org,Lee")}));
        QCOMPARE(ActionProfile::folderOf(second), kInbox);
        verifyNoSurprises();
    }

    // Cancel adds nothing, moves nothing and keeps every option.
    void friendDialogCancelChangesNothing() {
        auto mail = profile.deliver(actiontest::mailFrom("Kim <kim@example.com>", "x"),
                                    engine::DefaultSpamFolder);
        driver->answerNext<forms::ToFriendForm>([](forms::ToFriendForm* form) {
            QTest::mouseClick(form->optFormat(1), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(control<QCheckBox>(form, "cbDontAsk"), Qt::LeftButton, {},
                              QPoint(5, 5));
            press(form, "cmdCancel");
        });
        QCOMPARE(actions::AddSenderToFriendList(mail), vb::True);
        QCOMPARE(ActionProfile::entriesOf(profile.emails), QStringList{});
        QCOMPARE(ActionProfile::folderOf(mail), kSpamFolder);
        QCOMPARE(engine::Option_ToFriend_Ask, vb::True);
        QCOMPARE(engine::Option_ToFriend_Format, int16_t(0));
        QVERIFY(!gui::Loaded<forms::ToFriendForm>());
        verifyNoSurprises();
    }

    // The same entry twice stays one entry; a friend made a spammer leaves
    // the friend list, and the mail ends read in the spam folder.
    void spammerTakesTheSenderOffTheFriendList() {
        engine::Option_ToSpammer_Ask = vb::False;
        profile.emails.AddEmailData(QStringLiteral("spam@junk.example"), 1, 0);
        profile.emails.AddEmailData(QStringLiteral("spam@junk.example"), 0, 0);
        auto mail = profile.deliver(actiontest::mailFrom("Spam <spam@junk.example>", "buy"));
        QVERIFY(mail->UnRead());

        QCOMPARE(actions::AddSenderToSpammerList(mail), vb::True);
        QCOMPARE(profile.savedEntries(), QStringList{QStringLiteral("S:spam@junk.example")});
        QCOMPARE(ActionProfile::folderOf(mail), kSpamFolder);
        QVERIFY(!mail->UnRead());
        // The next mail of that sender is judged by the spammer list.
        QCOMPARE(checkNewMail(actiontest::mailFrom("Spam <spam@junk.example>", "again")).filterName,
                 QStringLiteral("스패머목록"));
        verifyNoSurprises();
    }

    // The spammer dialog's format and name choices hold while the add-in
    // runs and start again at whole address without name after a start;
    // its "don't ask" is stored.
    void spammerDialogChoicesLastUntilRestart() {
        auto mail = profile.deliver(actiontest::mailFrom("Spam <spam@junk.example>", "buy"));
        QStringList shown;
        driver->answerNext<forms::ToSpammerForm>([&shown](forms::ToSpammerForm* form) {
            shown << form->windowTitle() << labelText(form, "lbTitle");
            QTest::mouseClick(form->optFormat(1), Qt::LeftButton, {}, QPoint(5, 5));
            testsupport::GrabPicture(form, QStringLiteral("to_spammer_form"));
            press(form, "cmdInsert");
        });
        QCOMPARE(actions::AddSenderToSpammerList(mail), vb::True);
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("스패머로 추가"),
                              QStringLiteral("이메일, 도메인, 이름을 스패머목록에 추가합니다.")}));
        QCOMPARE(ActionProfile::entriesOf(profile.emails),
                 QStringList{QStringLiteral("S:@junk.example")});
        QCOMPARE(engine::ToSpammerFormat, int16_t(1));

        bool stillDomain = false;
        driver->answerNext<forms::ToSpammerForm>([&stillDomain](forms::ToSpammerForm* form) {
            stillDomain = form->optFormat(1)->isChecked();
            press(form, "cmdCancel");
        });
        auto next = profile.deliver(actiontest::mailFrom("Spam <spam@junk.example>", "more"));
        actions::AddSenderToSpammerList(next);
        QVERIFY(stillDomain);
        QCOMPARE(ActionProfile::folderOf(next), kInbox);

        engine::LoadUIOptions();  // what a new start does
        QCOMPARE(engine::ToSpammerFormat, int16_t(0));
        QCOMPARE(engine::ToSpammerName, vb::False);
        QCOMPARE(engine::Option_ToSpammer_Ask, vb::True);
        verifyNoSurprises();
    }

    // A contact or a meeting request is not a mail: every action says False
    // and changes nothing.
    void nonMailItemsAreSkipped() {
        auto contacts = profile.ns->GetDefaultFolder(mailclient::model::olFolderContacts);
        auto contact = profile.deliver(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nEMAIL:kim@example.com\r\nEND:VCARD\r\n",
            contacts);
        auto meeting = profile.deliver(
            "From: Kim <kim@example.com>\nSubject: meeting\nMIME-Version: 1.0\n"
            "Content-Type: text/calendar; method=REQUEST; charset=UTF-8\n\n"
            "BEGIN:VCALENDAR\nMETHOD:REQUEST\nEND:VCALENDAR\n",
            engine::DefaultSpamFolder);
        QCOMPARE(contact->Class(), int(mailclient::model::olContact));
        QCOMPARE(meeting->Class(), int(mailclient::model::olMeetingRequest));
        engine::Option_ToFriend_Ask = engine::Option_ToBlock_Ask = vb::False;
        for (const auto& item : {contact, meeting, ItemPtr()}) {
            QCOMPARE(actions::AddSenderToFriendList(item), vb::False);
            QCOMPARE(actions::AddSenderToSpammerList(item), vb::False);
            QCOMPARE(actions::AddSubjectToSpamFilter(item), vb::False);
        }
        QCOMPARE(ActionProfile::entriesOf(profile.emails), QStringList{});
        QCOMPARE(ruleWords(), QStringList{});
        QCOMPARE(ActionProfile::folderOf(contact), QStringLiteral("연락처"));
        QCOMPARE(ActionProfile::folderOf(meeting), kSpamFolder);
        verifyNoSurprises();
    }

    // Without the dialog: the mail goes read into the spam folder, a block
    // rule in use on the subject is added (the next mail with that subject
    // is spam by it), the sender becomes a spammer as chosen; the same
    // subject again is refused by the rule list's box; an empty subject
    // blocks nothing.
    void blockSubjectWithoutDialog() {
        engine::Option_ToBlock_Ask = vb::False;
        engine::Option_ToBlock_Subject = vb::True;
        engine::Option_ToBlock_Email = vb::True;
        auto mail = profile.deliver(
            actiontest::mailFrom("Ad <ad@junk.example>", "=?utf-8?B?7Yq56rCA7IS47J28?="));
        QCOMPARE(actions::AddSubjectToSpamFilter(mail), vb::True);
        QCOMPARE(ActionProfile::folderOf(mail), kSpamFolder);
        QVERIFY(!mail->UnRead());
        QCOMPARE(ActionProfile::entriesOf(profile.emails),
                 QStringList{QStringLiteral("S:ad@junk.example")});
        profile.rules.MoveFirst();
        QVERIFY(profile.rules.GetNextData() != vb::False);
        QCOMPARE(profile.rules.Filter_Filter(), uint8_t(0));
        QCOMPARE(profile.rules.Filter_Property(), QStringLiteral("8"));
        QCOMPARE(profile.rules.Filter_Condition(), uint8_t(1));
        QCOMPARE(profile.rules.Filter_Word(), QStringLiteral("특가세일"));
        QCOMPARE(profile.rules.Filter_Use(), vb::True);

        const auto verdict = checkNewMail(actiontest::mailFrom(
            "Other <other@else.example>", "=?utf-8?B?7Jik64qYIO2KueqwgOyEuOydvCE=?="));
        QCOMPARE(verdict.filterName, QStringLiteral("개인차단규칙"));

        boxes->expect(gui::vbOK, QStringLiteral("이미 필터가 존재합니다."));
        auto again = profile.deliver(
            actiontest::mailFrom("Ad <ad2@junk.example>", "=?utf-8?B?7Yq56rCA7IS47J28?="));
        QCOMPARE(actions::AddSubjectToSpamFilter(again), vb::True);
        QCOMPARE(ActionProfile::folderOf(again), kSpamFolder);

        auto empty = profile.deliver(actiontest::mailFrom("Ad <ad3@junk.example>", "   "));
        QCOMPARE(actions::AddSubjectToSpamFilter(empty), vb::True);
        QCOMPARE(ruleWords(), QStringList{QStringLiteral("특가세일")});
        QCOMPARE(ActionProfile::folderOf(empty), kSpamFolder);
        verifyNoSurprises();
    }

    // With the dialog: OK blocks the first 20 characters of the subject and
    // its "don't ask" is honoured by the next call; Cancel answers False and
    // leaves the mail where it is.
    void blockSubjectDialog() {
        const std::string longSubject = "Cheap watches and more cheap watches";
        auto cancelled = profile.deliver(actiontest::mailFrom("Ad <ad@junk.example>", longSubject));
        driver->answerNext<forms::ToBlockFilter>(
            [](forms::ToBlockFilter* form) { press(form, "cmdCancel"); });
        QCOMPARE(actions::AddSubjectToSpamFilter(cancelled), vb::False);
        QCOMPARE(ActionProfile::folderOf(cancelled), kInbox);
        QCOMPARE(ruleWords(), QStringList{});

        QString shownEmail;
        driver->answerNext<forms::ToBlockFilter>([&shownEmail](forms::ToBlockFilter* form) {
            shownEmail = control<QLineEdit>(form, "tbEmail")->text();
            QTest::mouseClick(control<QCheckBox>(form, "cbDontAsk"), Qt::LeftButton, {},
                              QPoint(5, 5));
            press(form, "cmdOK");
        });
        QCOMPARE(actions::AddSubjectToSpamFilter(cancelled), vb::True);
        QCOMPARE(shownEmail, QStringLiteral("ad@junk.example"));
        QCOMPARE(ActionProfile::folderOf(cancelled), kSpamFolder);
        profile.rules.MoveFirst();
        profile.rules.GetNextData();
        QCOMPARE(profile.rules.Filter_Word(), QStringLiteral("Cheap watches and mo"));
        QCOMPARE(engine::Option_ToBlock_Ask, vb::False);

        auto next = profile.deliver(actiontest::mailFrom("Ad <ad@junk.example>", "Other offer"));
        QCOMPARE(actions::AddSubjectToSpamFilter(next), vb::True);  // no dialog now
        QCOMPARE(ruleWords(), (QStringList{QStringLiteral("Cheap watches and mo"),
                                           QStringLiteral("Other offer")}));
        verifyNoSurprises();
    }

    // The toolbar's subject action walks the selection from the last item to
    // the first and hands only mails on; the sender actions keep its order.
    void selectionOrder() {
        engine::Option_ToBlock_Ask = vb::False;
        engine::Option_ToFriend_Ask = vb::False;
        auto contacts = profile.ns->GetDefaultFolder(mailclient::model::olFolderContacts);
        auto first = profile.deliver(actiontest::mailFrom("A <a@one.example>", "first subject"));
        auto contact = profile.deliver(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nEMAIL:kim@example.com\r\nEND:VCARD\r\n",
            contacts);
        auto last = profile.deliver(actiontest::mailFrom("B <b@two.example>", "last subject"));

        actions::BlockSelectedSubjects({first, contact, last});
        QCOMPARE(ruleWords(),
                 (QStringList{QStringLiteral("last subject"), QStringLiteral("first subject")}));

        actions::AddSelectedSendersToFriendList({last, contact, first});
        QCOMPARE(
            ActionProfile::entriesOf(profile.emails),
            (QStringList{QStringLiteral("F:b@two.example"), QStringLiteral("F:a@one.example")}));
        actions::AddSelectedSendersToFriendList({});
        verifyNoSurprises();
    }

    // The lists are written when the action ends, once for all its mails; the
    // saves that fail are told in one box per action, each with its cause.
    void listsAreWrittenAtOnceAndFailuresToldInOneBox() {
        engine::Option_ToSpammer_Ask = vb::False;
        engine::Option_ToBlock_Ask = vb::False;
        engine::Option_ToBlock_Subject = vb::True;
        engine::Option_ToBlock_Email = vb::True;
        auto one = profile.deliver(actiontest::mailFrom("A <a@one.example>", "first subject"));
        auto two = profile.deliver(actiontest::mailFrom("B <b@two.example>", "second subject"));
        actions::AddSelectedSendersToSpammerList({one, two});
        PelorinEmail reread;
        reread.InitPelorinEmail(profile.filePath("email.dat"));
        reread.LoadEmailFile();
        QCOMPARE(
            ActionProfile::entriesOf(reread),
            (QStringList{QStringLiteral("S:a@one.example"), QStringLiteral("S:b@two.example")}));

        // Neither list can be written where its file is.
        const QString emailFile = profile.filePath("email.dat");
        const QString filterFile = profile.filePath("filter.dat");
        QFile::remove(emailFile);
        QFile::remove(filterFile);
        QVERIFY(QDir().mkdir(emailFile) && QDir().mkdir(filterFile));
        auto three = profile.deliver(actiontest::mailFrom("C <c@three.example>", "third"));
        auto four = profile.deliver(actiontest::mailFrom("D <d@four.example>", "fourth"));
        boxes->expect(gui::vbOK, pelorin::FileSaveFailureText(emailFile, EISDIR));
        actions::AddSelectedSendersToSpammerList({three, four});
        boxes->expect(gui::vbOK, pelorin::FileSaveFailureText(emailFile, EISDIR) +
                                     QStringLiteral("\r\n\r\n") +
                                     pelorin::FileSaveFailureText(filterFile, EISDIR));
        auto five = profile.deliver(actiontest::mailFrom("E <e@five.example>", "fifth"));
        auto six = profile.deliver(actiontest::mailFrom("F <f@six.example>", "sixth"));
        actions::BlockSelectedSubjects({five, six});
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        verifyNoSurprises();
    }
};

QTEST_MAIN(SenderActionsTest)
#include "sender_actions_qtest.moc"
