// The main form's guide entry over a real profile: the settings handed to the
// guide, the pages answered, and what comes back into the add-in's settings,
// the friend list, the spam folders and the registry.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

#include "PelorinCommon/guide_forms.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/host/main_module.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using PelorinControl::PLImageButton;

namespace {

// Clicks the page's cmdNext button with a real mouse click, so the page sees the same events as
// from a user.
void next(QWidget* page) {
    QTest::mouseClick(page->findChild<PLImageButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
}

int16_t storedGuideAsk() {
    // Starts at 99, a value that is neither flag.
    int16_t ask = 99;
    PelorinUtil().GetBooleanRegKey(QStringLiteral("Option_Guide_Ask"), ask);
    return ask;
}

}  // namespace

class SetupGuideTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh profile with default options, the default folders, a new utility
    // object and a friend list file under the profile home.
    void init() {
        profile_ = std::make_unique<formtest::FormProfile>();
        using namespace engine;
        SetDefaultOptions();
        InboxFolder = OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderInbox);
        DeletedItemsFolder =
            OutlookNameSpace->GetDefaultFolder(mailclient::model::olFolderDeletedItems);
        RootFolder = GetRootFolder(InboxFolder);
        std::filesystem::create_directories(profile_->home());
        host::Util = std::make_unique<PelorinUtil>();
        host::UserEmail = std::make_unique<PelorinEmail>();
        host::UserEmail->InitPelorinEmail(
            QString::fromStdString((profile_->home() / "email.dat").string()));
        // One contact card; the walk test expects its address to end up in the friend list with
        // flag 1.
        QFile book(QString::fromStdString((profile_->home() / "contacts.vcf").string()));
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:홍길동\r\nEMAIL:gildong@example.kr\r\n"
            "END:VCARD\r\n");
    }
    void cleanup() {
        // Forms are unloaded before the globals they use are reset and before the profile is
        // removed.
        gui::UnloadAllForms();
        host::Util.reset();
        host::UserEmail.reset();
        using namespace engine;
        // The folder pointers and spam-folder ids are cleared, so the next test's profile does not
        // meet this one's folders.
        InboxFolder = DeletedItemsFolder = RootFolder = nullptr;
        DefaultSpamFolder = AdvSpamFolder = AdultSpamFolder = VirusSpamFolder = nullptr;
        DefaultEntryID.clear();
        AdvEntryID.clear();
        AdultEntryID.clear();
        VirusEntryID.clear();
        engine::IsSecuredOutlook2000 = vb::False;
        profile_.reset();
    }

    // The options are set to values the walk must change: grade 1 becomes 2, and a folder term of
    // 3 becomes 30 through the combo item whose data is 30.
    void walkStoresEveryChoice() {
        using namespace engine;
        Option_Filter_NewGrade = 1;
        Option_Process_NewIndex = 0;
        Option_Folder_Manage = 0;
        Option_Folder_Term = 3;
        IsSecuredOutlook2000 = vb::True;  // hiding HTML pictures is refused there

        // The driver answers each modal guide page in turn, and records a failure for a page that
        // is not expected.
        testsupport::ModalDialogDriver driver;
        driver.answerNext<GuideForm1>([](GuideForm1* page) { next(page); });
        driver.answerNext<GuideForm2>([](GuideForm2* page) {
            page->optFilterGrade(2)->click();
            next(page);
        });
        driver.answerNext<GuideForm3>([](GuideForm3* page) {
            page->findChild<QCheckBox*>(QStringLiteral("cbOnlyFriendUse"))->click();
            next(page);
        });
        driver.answerNext<GuideForm4>([](GuideForm4* page) {
            page->findChild<QCheckBox*>(QStringLiteral("cbHtml"))->click();
            next(page);
        });
        driver.answerNext<GuideForm5>([](GuideForm5* page) {
            page->optProcess(1)->click();
            next(page);
        });
        driver.answerNext<GuideForm6>([](GuideForm6* page) {
            page->optFolderManage(1)->click();
            page->optFolderLevel(1)->click();
            page->cbFolderTerm()->setCurrentIndex(page->cbFolderTerm()->findData(30));
            next(page);
        });
        // Runs the whole modal chain; the driver's failures are checked before any setting.
        MainForm::instance().ShowGuideForm();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));

        QCOMPARE(Option_Guide_Ask, vb::False);
        QCOMPARE(Option_Filter_NewGrade, int16_t(2));
        QCOMPARE(Option_OnlyFriend_Use, vb::True);
        QCOMPARE(Option_SFilter_Html, vb::True);
        QCOMPARE(Option_Process_NewIndex, int16_t(0));
        QCOMPARE(Option_Folder_Manage, int16_t(1));
        QCOMPARE(Option_Folder_Level, int16_t(1));
        QCOMPARE(Option_Folder_Term, int16_t(30));
        // Four spam folders, one per kind; the user-interface group is written at once.
        QVERIFY(DefaultSpamFolder && AdvSpamFolder && AdultSpamFolder && VirusSpamFolder);
        // The guide-ask flag is read back from the registry as well as from memory.
        QCOMPARE(storedGuideAsk(), vb::False);
        // The cursor restarts, and the first live entry must be the imported contact.
        host::UserEmail->MoveFirst();
        QVERIFY(host::UserEmail->GetNextData() != vb::False);
        QCOMPARE(host::UserEmail->Filter_Email(), QStringLiteral("gildong@example.kr"));
        QCOMPARE(int(host::UserEmail->Filter_Flag()), 1);
    }

    // Closing the first page asks whether to end the guide; answering yes leaves every setting and
    // the empty friend list as they were.
    void cancelledOnTheFirstPageChangesNothing() {
        using namespace engine;
        Option_Filter_NewGrade = 1;
        Option_Guide_Ask = vb::True;
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbYes, QStringLiteral("펠로린 가이드를 종료하시겠습니까?"));
        testsupport::ModalDialogDriver driver;
        driver.answerNext<GuideForm1>([](GuideForm1* page) { page->close(); });
        MainForm::instance().ShowGuideForm();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        QCOMPARE(Option_Filter_NewGrade, int16_t(1));
        QCOMPARE(Option_Guide_Ask, vb::True);
        host::UserEmail->MoveFirst();
        QCOMPARE(host::UserEmail->GetNextData(), vb::False);
    }

private:
    // Made in init and dropped last in cleanup, after everything that uses its folders.
    std::unique_ptr<formtest::FormProfile> profile_;
};

QTEST_MAIN(SetupGuideTest)
#include "setup_guide_qtest.moc"
