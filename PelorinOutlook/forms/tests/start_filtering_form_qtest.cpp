// The batch run's start window: its texts, the stored choices shown in its
// controls, the filter summary line for the switches, the start that stores
// the choices in the registry at once and runs, the cancel that runs
// nothing, and the tray menu's check item that opens it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/start_filtering_form.h"
#include "PelorinOutlook/forms/tests/batch_window_profile.h"
#include "PelorinOutlook/forms/use_filter_summary.h"
#include "mailclient/model/item.h"
#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/testing/test_support.h"

using forms::StartFilteringForm;
using PelorinControl::PLImageButton;

namespace {

// Returns null when no check box of that name exists.
QCheckBox* box(QWidget* form, const char* name) {
    return form->findChild<QCheckBox*>(name);
}

QRadioButton* option(QWidget* form, const char* name) {
    return form->findChild<QRadioButton*>(name);
}

// A missing label gives an empty string, so a compare fails instead of dereferencing null.
QString labelText(QWidget* form, const char* name) {
    auto* label = form->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// QTest clicks at the centre of the named PLImageButton.
void click(QWidget* form, const char* name) {
    QTest::mouseClick(form->findChild<PLImageButton*>(name), Qt::LeftButton);
}

// Three rounds, so that deletions and events posted while earlier ones run are handled too. The
// gui::Loaded checks after settle rely on this.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class StartFilteringFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a new profile and progress hook. AutoClose is turned off so the progress
    // window stays up and its labels can be read after a run.
    void init() {
        profile_ = std::make_unique<formtest::BatchWindowProfile>();
        hook_ = std::make_unique<forms::FilteringProgressFormHook>();
        engine::SetDefaultOptions();
        engine::Option_Filtering_AutoClose = vb::False;
    }
    // Forms are unloaded before the hook and profile they may use are reset, the reverse of the
    // order init made them in.
    void cleanup() {
        gui::UnloadAllForms();
        hook_.reset();
        profile_.reset();
    }

    void showsTheStoredChoices() {
        struct Row {
            int16_t folder;
            bool ask, again, readMail, subFolder, fast;
        };
        // The second row flips every value of the first, so each control is checked in both
        // states. cbDontAsk is ticked when Ask is false, and any folder other than 0 selects
        // optFolder_1.
        const Row rows[] = {{0, true, false, true, false, true},
                            {1, false, true, false, true, false}};
        for (const Row& row : rows) {
            engine::Option_Filtering_Folder = row.folder;
            engine::Option_Filtering_Ask = vb::fromBool(row.ask);
            engine::Option_Filtering_Again = vb::fromBool(row.again);
            engine::Option_Filtering_ReadMail = vb::fromBool(row.readMail);
            engine::Option_Filtering_SubFolder = vb::fromBool(row.subFolder);
            engine::Option_Filtering_Fast = vb::fromBool(row.fast);
            auto* form = gui::Load<StartFilteringForm>();
            QCOMPARE(option(form, "optFolder_0")->isChecked(), row.folder == 0);
            QCOMPARE(option(form, "optFolder_1")->isChecked(), row.folder != 0);
            QCOMPARE(box(form, "cbDontAsk")->isChecked(), !row.ask);
            QCOMPARE(box(form, "cbAgain")->isChecked(), row.again);
            QCOMPARE(box(form, "cbReadMail")->isChecked(), row.readMail);
            QCOMPARE(box(form, "cbSubFolder")->isChecked(), row.subFolder);
            QCOMPARE(box(form, "cbFast")->isChecked(), row.fast);
            // Unloading lets the next Load build a new form from the changed options.
            gui::Unload<StartFilteringForm>();
        }
        auto* form = gui::Load<StartFilteringForm>();
        QCOMPARE(form->windowTitle(), QStringLiteral("스팸 메일 검사하기"));
        const std::pair<const char*, const char*> captions[] = {
            {"optFolder_0", "현재 선택한 폴더를 검사 "},
            {"optFolder_1", "전체 폴더를 검사"},
            {"cbSubFolder", "하위 폴더도 검사"},
            {"cbAgain", "검사 했었던 메일도 다시 검사"},
            {"cbReadMail", "이미 읽은 메일도  검사"},
            {"cbFast", "빠른 검사(본문검사안함)"},
            {"cbDontAsk", "앞으로 묻지 않고 바로 검사함"}};
        // The captions are compared exactly, including trailing and doubled spaces.
        for (const auto& [name, caption] : captions)
            QCOMPARE(form->findChild<QAbstractButton*>(name)->text(), QString(caption));
        QCOMPARE(labelText(form, "Label1"), QStringLiteral("필터등급 : "));
        QCOMPARE(labelText(form, "Label2"), QStringLiteral("사용필터 : "));
        QCOMPARE(labelText(form, "lbGrade"), QStringLiteral("중간등급"));
        testsupport::GrabPicture(form, QStringLiteral("start_filtering_form"));
    }

    void theSummaryNamesTheFiltersInUse() {
        using namespace engine;
        struct Row {
            const char* what;
            std::function<void()> set;
            QString text;
            bool red;
        };
        // Called before every row, so each row states only its difference from this baseline. All
        // of the Option_SFilter content rules start off.
        auto allOn = [] {
            Option_Filter_Use = Option_Online_Use = vb::True;
            FriendListUse = SpammerListUse = BlockRuleUse = PassRuleUse = vb::True;
            Option_OnlyFriend_Use = Option_FriendPass_Use = vb::False;
            Option_SFilter_NoKorean = Option_SFilter_English = Option_SFilter_Japanese =
                Option_SFilter_Chinese = Option_SFilter_FileExist = Option_SFilter_Html =
                    Option_SFilter_NoSubject = Option_SFilter_NoContent = vb::False;
        };
        // A single content rule turns on the last item. With everything off the text is empty.
        // Only "filtering off" is drawn red, and every other row is black.
        const Row rows[] = {
            {"all on, one content rule", [] { Option_SFilter_NoContent = vb::True; },
             "온라인,친구,스패머,개인차단,개인통과,특수필터", false},
            {"no content rule", [] {}, "온라인,친구,스패머,개인차단,개인통과", false},
            {"online and lists off",
             [] { Option_Online_Use = FriendListUse = SpammerListUse = vb::False; },
             "개인차단,개인통과", false},
            {"everything off",
             [] {
                 Option_Online_Use = FriendListUse = SpammerListUse = BlockRuleUse = PassRuleUse =
                     vb::False;
             },
             "", false},
            {"friends only", [] { Option_OnlyFriend_Use = vb::True; }, "친구목록 메일만 허용",
             false},
            {"friends and pass rules", [] { Option_FriendPass_Use = vb::True; },
             "친구목록/통과규칙만 메일만 허용", false},
            {"filtering off", [] { Option_Filter_Use = vb::False; }, "필터링 기능 사용 안함", true},
        };
        for (const Row& row : rows) {
            allOn();
            row.set();
            auto* form = gui::Load<StartFilteringForm>();
            auto* label = form->findChild<QLabel*>("lbUseFilter");
            QVERIFY2(label->text() == row.text, row.what);
            const QColor colour = label->palette().color(QPalette::WindowText);
            // Compared with the exact colour in the label's palette, not with the colour as drawn.
            QVERIFY2(colour == (row.red ? QColor(255, 0, 0) : QColor(0, 0, 0)), row.what);
            gui::Unload<StartFilteringForm>();
        }
        const char* grades[] = {"하위등급", "중간등급", "상위등급", "최고등급"};
        // Grades 0 to 3 have names; 4 is past them and gives an empty string.
        for (int16_t g = 0; g < 4; ++g) QCOMPARE(forms::GradeText(g), QString(grades[g]));
        QCOMPARE(forms::GradeText(4), QString());
    }

    void startStoresTheChoicesAndRuns() {
        profile_->deliverMails(3, 1);
        // This mail is marked read, so the unticked cbReadMail leaves it out, and the run counts
        // 4.
        profile_->deliver(formtest::FormProfile::message("읽은 메일"))->setUnRead(false);
        testsupport::ModalDialogDriver driver;
        // The callback answers the next modal StartFilteringForm. It changes every choice away
        // from what the form opened with, then starts the run.
        driver.answerNext<StartFilteringForm>([](StartFilteringForm* form) {
            testsupport::GrabPicture(form, QStringLiteral("start_filtering_form_answered"));
            option(form, "optFolder_0")->setChecked(true);
            box(form, "cbSubFolder")->setChecked(true);
            box(form, "cbReadMail")->setChecked(false);
            box(form, "cbDontAsk")->setChecked(true);
            box(form, "cbFast")->setChecked(false);
            click(form, "cmdFiltering");
        });
        // The form opens on the whole-folders choice, so the callback's pick of optFolder_0 is a
        // change that must be stored.
        engine::Option_Filtering_Folder = 1;
        // While the run goes on, no modal window stands in the way of the
        // progress window's buttons.
        QStringList modalDuringRun;
        // Runs for each result row of the run and records the name of any modal window active at
        // that moment.
        engine::FilterResultSinkScope sink([&](const engine::FilterResultRow&) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modalDuringRun << modal->objectName();
        });
        QCOMPARE(gui::ShowModal(gui::Load<StartFilteringForm>()), int(QDialog::Accepted));
        QCOMPARE(modalDuringRun, QStringList{});
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        settle();
        // After settle, the start window has been unloaded, not just hidden.
        QVERIFY(!gui::Loaded<StartFilteringForm>());

        // The run went over the unread mail of the Inbox and its sub-folders.
        auto* progress = gui::Loaded<forms::FilteringProgressForm>();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(labelText(progress, "lbTotalCount"), QStringLiteral("검사한 메일 4개 중"));
        QCOMPARE(labelText(progress, "lbPassCount"), QStringLiteral("통과 0개, 정상 3개,"));
        QCOMPARE(labelText(progress, "lbBlockCount"), QStringLiteral("차단 1개"));
        QCOMPARE(host::BatchRunning, vb::False);

        // The choices reached the registry at once.
        engine::Option_Filtering_Folder = 1;
        engine::Option_Filtering_Ask = engine::Option_Filtering_ReadMail = vb::True;
        engine::Option_Filtering_SubFolder = vb::False;
        engine::Option_Filtering_Fast = vb::True;
        engine::LoadUIOptions();
        QCOMPARE(engine::Option_Filtering_Folder, int16_t(0));
        QCOMPARE(engine::Option_Filtering_Ask, vb::False);
        QCOMPARE(engine::Option_Filtering_SubFolder, vb::True);
        QCOMPARE(engine::Option_Filtering_ReadMail, vb::False);
        QCOMPARE(engine::Option_Filtering_Fast, vb::False);
        // cbAgain was left as the form showed it, and is stored too.
        QCOMPARE(engine::Option_Filtering_Again, vb::False);
    }

    void cancelAndEscapeRunNothing() {
        profile_->deliverMails(1, 0);
        // Both ways out are tried. In each, cbDontAsk is ticked first, and Ask must keep its value
        // because nothing is stored.
        for (const bool escape : {false, true}) {
            testsupport::ModalDialogDriver driver;
            driver.answerNext<StartFilteringForm>([escape](StartFilteringForm* form) {
                box(form, "cbDontAsk")->setChecked(true);
                if (escape)
                    QTest::keyClick(form, Qt::Key_Escape);
                else
                    click(form, "cmdCancel");
            });
            QCOMPARE(gui::ShowModal(gui::Load<StartFilteringForm>()), int(QDialog::Rejected));
            QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
            settle();
            QVERIFY(!gui::Loaded<StartFilteringForm>());
            QVERIFY(!gui::Loaded<forms::FilteringProgressForm>());
            QCOMPARE(engine::Option_Filtering_Ask, vb::True);
        }
    }

    void theTrayMenuCheckItemOpensIt() {
        testsupport::ModalDialogDriver driver;
        driver.answerNext<StartFilteringForm>(
            [](StartFilteringForm* form) { form->cmdCancel_Click(); });
        MainForm::instance().cmdRun_Click();
        // Exactly one StartFilteringForm was shown modally by the tray's check item.
        QCOMPARE(driver.answered(), 1);
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
        MainForm::unload();
    }

private:
    // Made anew by init for each test and reset by cleanup.
    std::unique_ptr<formtest::BatchWindowProfile> profile_;
    std::unique_ptr<forms::FilteringProgressFormHook> hook_;
};

QTEST_MAIN(StartFilteringFormTest)
#include "start_filtering_form_qtest.moc"
