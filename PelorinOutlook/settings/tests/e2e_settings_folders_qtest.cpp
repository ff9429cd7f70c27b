// The folder pages inside the mail-client program (headless, in this
// process), with mail delivered by another process: a folder added on the
// watched-folders page has its next mail judged at once, and the spam-folder
// page's switch to four folders sends the next advertising spam into its
// kind folder instead of the one spam folder, and the warning-mail page's
// server and text are what the next warning to a judged spammer carries to
// a real SMTP server (aiosmtpd) on 127.0.0.1.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_filter.h"
#include "PelorinLibrary/smtp/tests/local_servers.h"
#include "PelorinOutlook/actions/selection_actions.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/tests/e2e_home.h"
#include "PelorinOutlook/settings/inspector_folder_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/spam_folder_form.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "PelorinOutlook/settings/warning_option_form.h"
#include "mailclient/app/client_program.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "platform/core/codepage.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"

using namespace e2e;
using namespace settingstest;

namespace {

// Two minutes: the limit for each wait on a verdict, a delivery process, a sent warning or the
// add-in starting.
constexpr int kWaitMs = 120000;
// The block rule's word and also the subject judgedInto delivers, so every advertising mail it
// sends matches that rule.
const QString kAdWord = QStringLiteral("광고특가");
const QString kWorkFolder = QStringLiteral("업무");

}  // namespace

// QtTest runs the slots in declaration order, and they share one client. The watched folder, the
// block rule and the four-folder choice made by earlier slots are still in force in later ones.
class SettingsFoldersEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        home_ = std::make_unique<Home>();
        // Created before the client starts, so any message box the add-in shows is answered by the
        // script; cleanupTestCase fails on any it did not expect.
        boxes_ = std::make_unique<gui::ScriptedMessageBoxes>();
        mailclient::app::ClientOptions options;
        options.home = home_->path();
        options.headless = true;
        program_ = std::make_unique<mailclient::app::ClientProgram>(options, false);
        QVERIFY(program_->start());
        QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
        // The filter result form owns this list and the test only reads it. A row is added per
        // verdict, so a growing row count is the signal that a mail has been judged.
        checkLog_ = gui::Load<forms::FilterResultForm>()->ResultListView();
    }

    void aFolderAddedToTheWatchHasItsNextMailJudged() {
        engine::FolderPtr work = engine::GetOrAddFolder(engine::RootFolder->Folders(), kWorkFolder);
        QVERIFY(work);
        const QString workDir = home_->folder(kWorkFolder);
        QVERIFY2(QDir(workDir).exists(), qPrintable(workDir));
        // Not watched yet: the spammer's mail stays where it was delivered.
        const int before = checkLog_->topLevelItemCount();
        deliverInto(workDir, kSpammer, QStringLiteral("첫 번째"), QStringLiteral("w1"));
        // The absence of a verdict cannot be waited for, so the test pauses for a fixed time and
        // then checks that no row was added and the mail is still in the work folder.
        QTest::qWait(3000);
        QCOMPARE(checkLog_->topLevelItemCount(), before);
        QCOMPARE(home_->messageLocations()[messageId(QStringLiteral("w1"), 1)],
                 QStringList{workDir});

        // The scripted picker answers the folder dialog that cmdInsert opens with the work folder.
        // Any other request ends up in failures().
        mailclient::model::ScriptedFolderPicker picker;
        picker.expectFolder(work);
        auto* page = static_cast<settings::InspectorFolderForm*>(
            settings::LoadPage(QStringLiteral("M_Option_Inspector")));
        page->show();
        press(page, "cmdInsert");
        // Confirming the page puts the folder under watch, so the next mail delivered into it is
        // judged.
        press(page, "cmdOK");
        QVERIFY(picker.failures().isEmpty());

        deliverInto(workDir, kSpammer, QStringLiteral("두 번째"), QStringLiteral("w2"));
        QVERIFY(QTest::qWaitFor([&] { return checkLog_->topLevelItemCount() > before; }, kWaitMs));
        // The row can appear before the move is seen on disk, so the location is polled until it
        // is the spam folder.
        QTRY_COMPARE_WITH_TIMEOUT(home_->messageLocations()[messageId(QStringLiteral("w2"), 1)],
                                  QStringList{home_->folder(kSpamFolder)}, kWaitMs);
        QVERIFY(QFile::exists(engine::InspectFileListPath));
    }

    void fourSpamFoldersTakeTheNextAdvertisingSpam() {
        // A block rule whose mail goes to the advertising folder where there
        // is one, else to the one spam folder.
        engine::UserFilterList->AddFilterData(0, 0, QStringLiteral("8"), kAdWord, 1, {}, {}, 0, 0,
                                              QStringLiteral("2"), {}, 0, -1, 0, 0);
        const QString oneFolder = home_->folder(kSpamFolder);
        // The baseline before the switch: with one spam folder the rule's mail lands there.
        QCOMPARE(judgedInto(QStringLiteral("a1")), QStringList{oneFolder});

        auto* page = static_cast<settings::SpamFolderForm*>(
            settings::LoadPage(QStringLiteral("M_Option_Spam")));
        page->show();
        // The second folder-management choice is the four-folder setup. After confirming, the
        // advertising folder exists both in the engine and on disk.
        control<QRadioButton>(page, "optFolderManage_1")->click();
        press(page, "cmdOK");
        QVERIFY(engine::AdvSpamFolder);
        const QString adFolder = home_->folder(engine::kAdvSpamFolderName);
        QVERIFY2(QDir(adFolder).exists(), qPrintable(adFolder));
        QCOMPARE(judgedInto(QStringLiteral("a2")), QStringList{adFolder});
    }

    void theWarningPagesTextGoesOutWithTheNextWarning() {
        const int before = checkLog_->topLevelItemCount();
        deliverInto(home_->inbox(), kSpammer, QStringLiteral("또 광고"), QStringLiteral("s1"));
        QVERIFY(QTest::qWaitFor([&] { return checkLog_->topLevelItemCount() > before; }, kWaitMs));
        auto items = engine::DefaultSpamFolder->Items();
        QVERIFY(items->Count() > 0);
        std::shared_ptr<mailclient::model::Item> spam;
        // Goes over the whole spam folder and keeps the last item whose subject starts with the
        // delivered subject.
        for (int n = 1; n <= items->Count(); ++n)
            if (items->Item(n)->Subject().startsWith(QStringLiteral("또 광고")))
                spam = items->Item(n);
        QVERIFY(spam);

        const int port = smtp_test::freePort();
        smtp_test::TempDir dir;
        // The recorder writes the raw session to "wire" and the message text to "content". The
        // test waits for its "ready" line before configuring the page, so the send can connect.
        smtp_test::ChildProcess server(
            {"/usr/bin/python3",
             std::string(std::getenv("PELORIN_SOURCE_DIR")) +
                 "/PelorinLibrary/smtp/tests/smtp_recorder.py",
             "--port", std::to_string(port), "--wire", (dir.path() / "wire").string(), "--content",
             (dir.path() / "content").string()},
            dir.path() / "server.log");
        QVERIFY(server.waitForOutput("ready"));

        auto* page = static_cast<settings::WarningOptionForm*>(
            settings::LoadPage(QStringLiteral("M_Option_Warn")));
        page->show();
        control<QLineEdit>(page, "tbSmtp")->setText(QStringLiteral("127.0.0.1"));
        control<QLineEdit>(page, "tbPort")->setText(QString::number(port));
        control<QRadioButton>(page, "optWarn")->click();
        control<QLineEdit>(page, "tbSubject")->setText(QStringLiteral("수신 거부합니다"));
        control<QPlainTextEdit>(page, "tbContent")
            ->setPlainText(QStringLiteral("더 이상 메일을 보내지 마세요."));
        control<QCheckBox>(page, "cbInnerMail")->setChecked(false);
        press(page, "cmdOK");

        // Set just before the send; the test then expects a loaded SendMailForm carrying the
        // page's subject, and presses its send button.
        engine::Option_Mail_Ask = vb::True;
        actions::SendWarningToFirstSender({spam});
        auto* form = gui::Loaded<forms::SendMailForm>();
        QVERIFY(form);
        QCOMPARE(control<QLineEdit>(form, "tbSubject")->text(), QStringLiteral("수신 거부합니다"));
        press(form, "cmdSend");
        // Sent beside the interface thread: the window closes once it is done.
        QVERIFY(QTest::qWaitFor([] { return !gui::Loaded<forms::SendMailForm>(); }, kWaitMs));
        // Read only after the form has closed, when the send has finished.
        const std::string received = smtp_test::readFile(dir.path() / "content");
        // The subject goes out as an encoded word, the text as its bytes.
        const std::string subject =
            "=?EUC-KR?B?" +
            QByteArray::fromStdString(platform::codepage::utf8ToCp949("수신 거부합니다"))
                .toBase64()
                .toStdString() +
            "?=";
        // The body is searched for as CP949 bytes and the subject as its base64 encoded word;
        // either missing prints the whole received text.
        for (const std::string& part :
             {subject, platform::codepage::utf8ToCp949("더 이상 메일을 보내지 마세요.")})
            QVERIFY2(received.find(part) != std::string::npos, received.c_str());
        server.stop(false);
    }

    void cleanupTestCase() {
        // The client goes first, so boxes shown while it shuts down are still answered and counted
        // before the failures are checked.
        program_.reset();
        QVERIFY2(boxes_->failures().isEmpty(), qPrintable(boxes_->failures().join(u'\n')));
        boxes_.reset();
    }

private:
    // Runs the delivery script with the maildir, a count of 1, the sender, subject and id prefix.
    // Its output is forwarded to this test's own output.
    void deliverInto(const QString& maildir, const QString& from, const QString& subject,
                     const QString& prefix) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(DELIVER_SCRIPT), maildir, QStringLiteral("1"), from, subject,
                       prefix, QStringLiteral("0")});
        QVERIFY(process.waitForFinished(kWaitMs));
    }
    // Delivers an advertising mail into the Inbox and gives the folders that
    // hold it once it is judged.
    QStringList judgedInto(const QString& prefix) {
        const int before = checkLog_->topLevelItemCount();
        deliverInto(home_->inbox(), QStringLiteral("shop@ads.example"), kAdWord, prefix);
        if (!QTest::qWaitFor([&] { return checkLog_->topLevelItemCount() > before; }, kWaitMs))
            return {QStringLiteral("(no verdict)")};
        QStringList where;
        QTest::qWaitFor(
            [&] {
                where = home_->messageLocations()[messageId(prefix, 1)];
                return where != QStringList{home_->inbox()};
            },
            10000);
        return where;
    }

    std::unique_ptr<Home> home_;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes_;
    std::unique_ptr<mailclient::app::ClientProgram> program_;
    QTreeWidget* checkLog_ = nullptr;
};

// QTEST_MAIN creates the application object and runs every slot of the class.
QTEST_MAIN(SettingsFoldersEndToEndTest)
#include "e2e_settings_folders_qtest.moc"
