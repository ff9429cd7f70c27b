// The first-run friend setup over a real address book (a vCard file read by
// the native library): what it lists, what "확인" adds, and that closing it
// adds nothing.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include <fstream>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/forms/friend_form.h"
#include "platform/core/paths.h"
#include "platform/gui/form_list.h"
#include "platform/gui/headless.h"
#include "platform/testing/test_support.h"

using forms::FriendForm;
using PelorinControl::PLImageButton;

namespace {

// Builds a minimal vCard 3.0 card with CRLF line ends, holding one name and one address.
QString vcard(const QString& name, const QString& email) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nEMAIL:" + email + "\r\nEND:VCARD\r\n";
}

// Live friend entries of the list, in list order.
QStringList friendsOf(PelorinEmail& list) {
    // Walks every stored entry from the first one. Entries marked deleted and entries whose flag
    // is not 1 are skipped, so the result keeps list order.
    QStringList friends;
    list.MoveFirst();
    while (list.GetNextData() != vb::False)
        if (list.Filter_Del() == vb::False && list.Filter_Flag() == 1)
            friends << list.Filter_Email();
    return friends;
}

}  // namespace

class FriendFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Points PELORIN_HOME and the platform home at the temporary directory before the email
        // list file is opened there.
        QVERIFY(home_.isValid());
        qputenv("PELORIN_HOME", home_.path().toLocal8Bit());
        platform::paths::setHome(home_.path().toStdString());
        list_ = std::make_unique<PelorinEmail>();
        list_->InitPelorinEmail(home_.filePath("email.dat"));
    }
    void cleanup() {
        gui::UnloadAllForms();
        // Only the address book is removed. Each test writes the book it needs before showing the
        // form.
        QFile::remove(home_.filePath("contacts.vcf"));
    }

    void writeBook(const QStringList& cards) {
        QFile book(home_.filePath("contacts.vcf"));
        QVERIFY(book.open(QIODevice::WriteOnly));
        // Cards are joined with no separator because each one already ends in CRLF.
        book.write(cards.join(QString()).toUtf8());
    }

    // Shows the setup and answers it with `answer` while it is up.
    void showAnswered(const std::function<void(FriendForm*)>& answer) {
        // The driver answers the next FriendForm shown modally by running `answer` on it, and
        // records any failed checks in failures().
        testsupport::ModalDialogDriver driver;
        driver.answerNext<FriendForm>(answer);
        gui::Load<FriendForm>()->ShowGuide(list_.get());
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        // The form is unloaded after the dialog returns, so QTRY waits for that instead of
        // checking at once.
        QTRY_COMPARE(gui::Loaded<FriendForm>(), nullptr);  // unloaded once done
    }

    void listsTheAddressBookAndAddsItAllWithTheDomain() {
        writeBook({vcard("홍길동", "gildong@example.kr"), vcard("Kim", "Kim@Example.com"),
                   vcard("kim", "kim@example.com"), vcard("again", "gildong@example.kr"),
                   vcard("한글", "홍길동@예시.kr")});
        // Already a friend before the setup. The final list still holds it only once, in its first
        // position.
        list_->AddEmailData(QStringLiteral("gildong@example.kr"), 1, 0);  // already a friend

        showAnswered([this](FriendForm* form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("친구추가하기"));
            const std::pair<const char*, const char*> captions[] = {
                {"lbTitle", "윈도우 주소록에 등록되어 있는 이메일 주소를 검색했습니다. "},
                {"Label1", "아래목록에 있는 이메일 주소는 스팸 규칙을 적용하지 않고"},
                {"Label2", "항상 수신 합니다."},
                {"Label3", "항상 통과시킬 도메인을 추가하세요. "},
                {"Label4", "[ 메뉴위치 : 필터작성->친구목록 ] 에서 수정가능합니다"}};
            for (const auto& [name, caption] : captions)
                QCOMPARE(form->findChild<QLabel*>(name)->text(), QString::fromUtf8(caption));
            QVERIFY(form->findChild<QLabel*>("Label5")->text().startsWith("ex) @"));
            QCOMPARE(form->findChild<PLImageButton*>("cmdClose")->Caption(),
                     QStringLiteral("확인"));
            QStringList shown;
            for (int n = 0; n < form->lbEmailList()->count(); ++n)
                shown << form->lbEmailList()->item(n)->text();
            // Identical texts once; letter case makes another address.
            QCOMPARE(shown, (QStringList{"gildong@example.kr", "Kim@Example.com", "kim@example.com",
                                         "홍길동@예시.kr"}));
            QVERIFY(!testsupport::GrabPicture(form, QStringLiteral("friend_form")).isEmpty());

            // The user types the domain and presses Enter ("확인" is the default).
            auto* domain = form->findChild<QLineEdit*>("tbDomain");
            // selectAll makes the typed domain replace any text already in the box.
            QVERIFY(domain->hasFocus());
            domain->selectAll();
            QTest::keyClicks(domain, QStringLiteral("@mycompany.co.kr"));
            // Return triggers "확인" because it is the default button. That adds every listed
            // address and then the domain.
            QTest::keyClick(domain, Qt::Key_Return);
        });
        QCOMPARE(friendsOf(*list_),
                 (QStringList{"gildong@example.kr", "Kim@Example.com", "kim@example.com",
                              "홍길동@예시.kr", "@mycompany.co.kr"}));
    }

    void emptyBookAddsOnlyTheDomain() {
        writeBook({});
        showAnswered([](FriendForm* form) {
            QCOMPARE(form->lbEmailList()->count(), 0);
            // With an empty book, only the typed domain ends up in the list.
            form->findChild<QLineEdit*>("tbDomain")->setText(QStringLiteral("@example.org"));
            QTest::mouseClick(form->findChild<PLImageButton*>("cmdClose"), Qt::LeftButton);
        });
        QCOMPARE(friendsOf(*list_), QStringList{"@example.org"});
    }

    // A fresh home: the box shows its example only as a placeholder, so
    // "확인" without typing adds the address book and no domain.
    void domainLeftAtItsPlaceholderAddsNoDomain() {
        writeBook({vcard("Lee", "lee@example.org")});
        QString text, placeholder;
        showAnswered([&](FriendForm* form) {
            auto* domain = form->findChild<QLineEdit*>("tbDomain");
            text = domain->text();
            placeholder = domain->placeholderText();
            // Return with the box untouched reads empty text. The placeholder is never taken as a
            // domain.
            QTest::keyClick(domain, Qt::Key_Return);
        });
        QCOMPARE(friendsOf(*list_), QStringList{"lee@example.org"});
        QCOMPARE(text, QString());
        QVERIFY2(placeholder.startsWith(u'@'), qPrintable(placeholder));
    }

    void blankDomainAddsNoDomain() {
        writeBook({vcard("Lee", "lee@example.org")});
        showAnswered([](FriendForm* form) {
            form->findChild<QLineEdit*>("tbDomain")->clear();
            // Calling the slot directly does what clicking "확인" does, and a cleared box adds no
            // domain.
            form->cmdClose_Click();
        });
        QCOMPARE(friendsOf(*list_), QStringList{"lee@example.org"});
    }

    void closingByTheFrameAddsNothing() {
        writeBook({vcard("Lee", "lee@example.org")});
        // Escape and the frame's close both leave without "확인", so neither the book nor a domain
        // is added.
        showAnswered([](FriendForm* form) { QTest::keyClick(form, Qt::Key_Escape); });
        QCOMPARE(friendsOf(*list_), QStringList{});
        showAnswered([](FriendForm* form) { form->close(); });
        QCOMPARE(friendsOf(*list_), QStringList{});
    }

    void nobodyToAnswerAddsNothing() {
        // With a display, the modal dialog would block waiting for a real user, so the test runs
        // only headless.
        if (!gui::IsHeadless()) QSKIP("a display is there: the dialog would wait for a user");
        writeBook({vcard("Lee", "lee@example.org")});
        // Headless, ShowGuide returns without showing the form, and the list stays empty.
        gui::Load<FriendForm>()->ShowGuide(list_.get());  // headless: not shown
        QCOMPARE(friendsOf(*list_), QStringList{});
    }

private:
    QTemporaryDir home_;
    std::unique_ptr<PelorinEmail> list_;
};

QTEST_MAIN(FriendFormTest)
#include "friend_form_qtest.moc"
