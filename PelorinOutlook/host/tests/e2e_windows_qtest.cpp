// The add-in's windows inside the mail-client program (headless, in this
// process): the first start shows the friend setup once and adds the address
// book's addresses and the chosen domain; mail delivered by another process
// brings up the new-mail pop-up, which goes away, and lands in the check log
// newest first; the next start shows no friend setup.
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/friend_form.h"
#include "PelorinOutlook/forms/new_mail_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "platform/core/registry.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_support.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;
const char* kOutlookKey = "Software\\Pelorin20\\Outlook";

// Live friend entries of "email.dat" as saved.
QStringList savedFriends(const QString& file) {
    PelorinEmail list;
    list.InitPelorinEmail(file);
    list.LoadEmailFile();
    QStringList friends;
    list.MoveFirst();
    while (list.GetNextData() != vb::False)
        if (list.Filter_Del() == vb::False && list.Filter_Flag() == 1)
            friends << list.Filter_Email();
    return friends;
}

}  // namespace

class WindowsInClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstStartShowsTheFriendSetupOnce();
    void newMailBringsThePopUpAndTheCheckLog();
    void nextStartShowsNoFriendSetup();
    void cleanupTestCase();

private:
    // Starts the client with the add-in; the driver answers the windows it shows.
    void startClient() {
        mailclient::app::ClientOptions options;
        options.home = home->path();
        options.headless = true;
        program = std::make_unique<mailclient::app::ClientProgram>(options, false);
        QVERIFY(program->start());
        QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    }
    void stopClient() {
        program->shutdown();
        QVERIFY(program->isShutDown());
        program.reset();
    }

    std::unique_ptr<Home> home;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::unique_ptr<mailclient::app::ClientProgram> program;
};

void WindowsInClientTest::initTestCase() {
    home = std::make_unique<Home>();
    boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    // A first start: the setup has not run yet.
    platform::registry::deleteValue(platform::HKEY_CURRENT_USER, kOutlookKey,
                                    "Option_Start_FriendForm");
    QFile book(home->path() + QStringLiteral("/contacts.vcf"));
    QVERIFY(book.open(QIODevice::WriteOnly));
    book.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:홍길동\r\n"
                              "EMAIL:gildong@example.kr\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:이영희\r\n"
                              "EMAIL:younghee@example.kr\r\nEND:VCARD\r\n")
                   .toUtf8());
}

void WindowsInClientTest::firstStartShowsTheFriendSetupOnce() {
    testsupport::ModalDialogDriver driver;
    QStringList listed;
    driver.answerNext<forms::FriendForm>([&listed](forms::FriendForm* form) {
        for (int n = 0; n < form->lbEmailList()->count(); ++n)
            listed << form->lbEmailList()->item(n)->text();
        form->findChild<QLineEdit*>("tbDomain")->setText(QStringLiteral("@mycompany.example"));
        QTest::mouseClick(form->findChild<PelorinControl::PLImageButton*>("cmdClose"),
                          Qt::LeftButton);
    });
    startClient();
    QTRY_COMPARE_WITH_TIMEOUT(driver.answered(), 1, kWaitMs);
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
    QCOMPARE(listed, (QStringList{"gildong@example.kr", "younghee@example.kr"}));
    QCOMPARE(engine::Option_Start_FriendForm, vb::True);
}

void WindowsInClientTest::newMailBringsThePopUpAndTheCheckLog() {
    home->deliver(3, QStringLiteral("someone@else.example"), QStringLiteral("점심 메뉴 안내"),
                  QStringLiteral("popup"));
    QTRY_VERIFY_WITH_TIMEOUT(
        gui::Loaded<forms::FilterResultForm>() &&
            gui::Loaded<forms::FilterResultForm>()->ResultListView()->topLevelItemCount() == 3,
        kWaitMs);
    QTreeWidget* log = gui::Loaded<forms::FilterResultForm>()->ResultListView();
    // Newest first: the script numbers its mails in delivery order.
    QCOMPARE(log->topLevelItem(0)->text(2), QStringLiteral("점심 메뉴 안내 3"));
    QCOMPARE(log->topLevelItem(2)->text(2), QStringLiteral("점심 메뉴 안내 1"));
    QCOMPARE(log->topLevelItem(0)->text(1), QStringLiteral("someone@else.example"));

    // The pop-up showed the subjects and goes away once nothing is left.
    auto* popup = gui::Loaded<forms::NewMailForm>();
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isHidden(), kWaitMs);
    QVERIFY(popup->shownSubject().startsWith(QStringLiteral("점심 메뉴 안내")));
}

void WindowsInClientTest::nextStartShowsNoFriendSetup() {
    stopClient();
    QCOMPARE(savedFriends(home->file(QStringLiteral("email.dat"))),
             (QStringList{"friend@good.example", "gildong@example.kr", "younghee@example.kr",
                          "@mycompany.example"}));
    QCOMPARE(platform::registry::readDword(platform::HKEY_CURRENT_USER, kOutlookKey,
                                           "Option_Start_FriendForm"),
             std::optional<platform::DWORD>(1));

    testsupport::ModalDialogDriver driver;  // any window it shows is a failure
    startClient();
    QTest::qWait(1000);
    QCOMPARE(driver.answered(), 0);
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
    stopClient();
}

void WindowsInClientTest::cleanupTestCase() {
    program.reset();
    QCOMPARE(boxes->failures().join('\n'), QString());
    boxes.reset();
}

QTEST_MAIN(WindowsInClientTest)
#include "e2e_windows_qtest.moc"
