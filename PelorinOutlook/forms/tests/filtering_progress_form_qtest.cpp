// The batch run's progress window: what each display call shows, a run on a
// real profile cancelled from the window (answering Cancel to the question
// lets it go on, OK stops it after the mail being checked), "닫기" closing
// without a question, the auto-close box, Escape and the close box, and the
// check-log button.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/tests/batch_window_profile.h"
#include "PelorinOutlook/host/batch_run.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using forms::FilteringProgressForm;
using PelorinControl::PLImageButton;

namespace {

// Returns the label's text, or a marker naming the missing child, so a failed QCOMPARE shows which
// label is absent instead of dereferencing null.
QString labelText(QWidget* form, const char* name) {
    auto* label = form->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// The counters' row as it reads: its labels in order, a space between.
QString countsSentence(QWidget* form) {
    // The expected sentences in the tests are these three label texts joined by single spaces. For
    // example, "검사한 메일 12개 중 통과 3개, 정상 7개, 차단 2개" is the total, pass and block labels in that
    // order.
    return QStringList{labelText(form, "lbTotalCount"), labelText(form, "lbPassCount"),
                       labelText(form, "lbBlockCount")}
        .join(u' ');
}

// Returns the first descendant of that type with that object name, or null when there is none.
PLImageButton* button(QWidget* form, const char* name) {
    return form->findChild<PLImageButton*>(name);
}

QProgressBar* bar(QWidget* form, const char* name) {
    return form->findChild<QProgressBar*>(name);
}

// Does nothing when no progress form is loaded. It is stored in atMailCount_ so that the click
// lands between two mails of a running batch.
void pressCancel() {
    if (auto* form = gui::Loaded<FilteringProgressForm>())
        QTest::mouseClick(button(form, "cmdCancel"), Qt::LeftButton);
}

// Lets queued unloads and deferred deletions run.
void settle() {
    // processEvents alone does not deliver DeferredDelete events, so they are sent explicitly
    // first. Repeating three times lets a deletion or unload that posts further events finish too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class FilteringProgressFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh profile and hook, and a result sink that counts every judged row into
    // judged_.
    void init() {
        profile_ = std::make_unique<formtest::BatchWindowProfile>();
        hook_ = std::make_unique<forms::FilteringProgressFormHook>();
        engine::SetFilterResultSink([this](const engine::FilterResultRow&) { ++judged_; });
        judged_ = 0;
        atMailCount_.clear();
        // Between two mails the run lets events in: there the user's clicks
        // come, when the window shows that many mails checked.
        mailCountWatch_.setInterval(0);
        mailCountWatch_.callOnTimeout(this, [this] {
            auto* form = gui::Loaded<FilteringProgressForm>();
            if (!form || atMailCount_.empty()) return;
            const QString shown = labelText(form, "lbMailProgress");
            // Parses the checked count from "(n/m)". For "(12/14)", '/' is at index 3, so mid(1,
            // 2) gives "12", which becomes 12.
            const int count = shown.mid(1, shown.indexOf(u'/') - 1).toInt();
            const auto action = atMailCount_.find(count);
            if (action == atMailCount_.end()) return;
            // The callable is copied before the erase, so it survives its map entry. Each count's
            // action runs at most once.
            const std::function<void()> click = action->second;
            atMailCount_.erase(action);
            click();
        });
        mailCountWatch_.start();
    }
    void cleanup() {
        // init connects a new lambda through callOnTimeout every time. Without disconnect, every
        // test after the first would run the older lambdas as well.
        mailCountWatch_.stop();
        mailCountWatch_.disconnect();
        engine::SetFilterResultSink(nullptr);
        // Forms are unloaded before the hook and profile they were built on are released.
        gui::UnloadAllForms();
        hook_.reset();
        profile_.reset();
    }

    void displayCallsShowBarsLabelsAndCounters() {
        auto* form = gui::Load<FilteringProgressForm>();
        QCOMPARE(form->windowTitle(), QStringLiteral("메일 검사"));
        QCOMPARE(labelText(form, "lbComment"), QStringLiteral("필터 준비중"));
        const std::pair<const char*, const char*> fixed[] = {{"Label4", "필터등급 : "},
                                                             {"Label5", "사용필터 : "}};
        for (const auto& [name, text] : fixed) QCOMPARE(labelText(form, name), QString(text));
        QCOMPARE(form->findChild<QCheckBox*>("cbAutoClose")->text(),
                 QStringLiteral("검사 종료시 자동 닫기"));

        // ShowProcess makes the window visible and marks the batch as running. Cancel reads "취소"
        // and the detail button stays unusable until EndFiltering.
        form->ShowProcess();
        QVERIFY(form->isVisible());
        QCOMPARE(host::BatchRunning, vb::True);
        QCOMPARE(button(form, "cmdCancel")->Caption(), QStringLiteral("취소"));
        QVERIFY(!button(form, "cmdDetail")->isUsable());
        QCOMPARE(labelText(form, "lbGrade"), QStringLiteral("중간등급"));

        // After a new maximum, the label reads zero while the bar reports 1.
        form->SetFolderMaximum(4);
        QCOMPARE(labelText(form, "lbFolderProgress"), QStringLiteral("(0/4)"));
        QCOMPARE(bar(form, "pbFolderProgress")->value(), 1);
        form->SetFolderCount(3);
        QCOMPARE(labelText(form, "lbFolderProgress"), QStringLiteral("(3/4)"));
        QCOMPARE(bar(form, "pbFolderProgress")->value(), 3);
        // A folder of more mail than a 16-bit count holds.
        form->SetMailMaximum(40000);
        QCOMPARE(labelText(form, "lbMailProgress"), QStringLiteral("(0/40000)"));
        form->SetMailCount(39999);
        QCOMPARE(bar(form, "pbMailProgress")->value(), 39999);
        // QProgressBar ignores a value outside its range, so 40001 leaves 39999 in place.
        form->SetMailCount(40001);  // beyond the bar: the bar keeps its value
        QCOMPARE(bar(form, "pbMailProgress")->value(), 39999);
        form->SetNoMailCount();
        QCOMPARE(labelText(form, "lbMailProgress"), QStringLiteral("(0/0)"));
        // The folder path, including its trailing backslash, goes into the title between angle
        // brackets with a trailing space. The comment label switches to the checking text at the
        // same time.
        form->SetCurrentFolderName(QStringLiteral("개인 폴더\\받은 편지함\\"));
        QCOMPARE(form->windowTitle(), QStringLiteral("<개인 폴더\\받은 편지함\\> 검사중 "));
        QCOMPARE(labelText(form, "lbComment"), QStringLiteral("메일을 검사하고 있습니다."));
        form->SetComment(QStringLiteral("메일 읽는 중"));
        QCOMPARE(labelText(form, "lbComment"), QStringLiteral("메일 읽는 중"));
        // The arguments map to checked 12, passed 3, normal 7 and blocked 2, in that order.
        form->SetFilterVariable(12, 3, 7, 2);
        QCOMPARE(countsSentence(form),
                 QStringLiteral("검사한 메일 12개 중 통과 3개, 정상 7개, 차단 2개"));

        // Ending the run clears BatchRunning, turns Cancel into "닫기" and enables the detail
        // button. The window stays open.
        form->EndFiltering();
        QCOMPARE(host::BatchRunning, vb::False);
        QCOMPARE(button(form, "cmdCancel")->Caption(), QStringLiteral("닫기"));
        QVERIFY(button(form, "cmdDetail")->isUsable());
        QVERIFY(form->isVisible());
    }

    void cancelAsksAndStopsBetweenTwoMails() {
        // Going by the assertions below, this run covers 14 mails in one folder.
        profile_->deliverMails(10, 4);
        gui::ScriptedMessageBoxes boxes;
        // Answers are consumed in order. Cancel at the first question lets the run go on, and OK
        // at the second stops it.
        boxes.expect(gui::vbCancel, QStringLiteral("검사를 취소하시겠습니까?"));
        boxes.expect(gui::vbOK, QStringLiteral("검사를 취소하시겠습니까?"));
        // The user presses the cancel button after the third mail and again
        // after the twelfth.
        for (int count : {3, 12}) atMailCount_[count] = pressCancel;
        host::StartFiltering();
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[0].title, QStringLiteral("펠로린"));
        QCOMPARE(boxes.shown()[0].style, int(gui::vbOKCancel));
        // 12 rows means the mail being checked when OK was pressed was still finished, and mails
        // 13 and 14 were never judged.
        QCOMPARE(judged_, 12);
        auto* form = gui::Loaded<FilteringProgressForm>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(countsSentence(form),
                 QStringLiteral("검사한 메일 12개 중 통과 0개, 정상 10개, 차단 2개"));
        QCOMPARE(labelText(form, "lbMailProgress"), QStringLiteral("(12/14)"));
        QCOMPARE(labelText(form, "lbFolderProgress"), QStringLiteral("(1/1)"));
        QCOMPARE(button(form, "cmdCancel")->Caption(), QStringLiteral("닫기"));
        testsupport::GrabPicture(form, QStringLiteral("filtering_progress_form_cancelled"));

        // "닫기" closes without a question.
        QTest::mouseClick(button(form, "cmdCancel"), Qt::LeftButton);
        settle();
        QVERIFY(!gui::Loaded<FilteringProgressForm>());
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
    }

    // At the run's end the window says that the run ended (finished or
    // cancelled by the user), not what it said while it was preparing and
    // checking; a new run in the same window starts over.
    void theLabelsSayTheRunEnded_data() {
        // Each row runs the same 19-mail batch, either to its end or cancelled at the fifth mail.
        // The row gives the title, comment and counts expected afterwards.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("counts");
        QTest::newRow("finished") << false << QStringLiteral("메일 검사 완료")
                                  << QStringLiteral("검사를 마쳤습니다.")
                                  << QStringLiteral(
                                         "검사한 메일 19개 중 통과 0개, 정상 17개, 차단 2개");
        QTest::newRow("cancelled")
            << true << QStringLiteral("메일 검사 취소") << QStringLiteral("검사를 취소했습니다.")
            << QStringLiteral("검사한 메일 5개 중 통과 0개, 정상 5개, 차단 0개");
    }
    void theLabelsSayTheRunEnded() {
        QFETCH(bool, cancel);
        QFETCH(QString, title);
        QFETCH(QString, comment);
        QFETCH(QString, counts);
        // With no cancel, all 19 mails are checked (17 normal, 2 blocked). The cancelled row stops
        // with 5 checked.
        profile_->deliverMails(17, 2);
        gui::ScriptedMessageBoxes boxes;
        if (cancel) {
            boxes.expect(gui::vbOK, QStringLiteral("검사를 취소하시겠습니까?"));
            atMailCount_[5] = pressCancel;
        }
        host::StartFiltering();
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        auto* form = gui::Loaded<FilteringProgressForm>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(labelText(form, "lbComment"), comment);
        QCOMPARE(countsSentence(form), counts);
        testsupport::GrabPicture(form, cancel
                                           ? QStringLiteral("filtering_progress_form_end_cancelled")
                                           : QStringLiteral("filtering_progress_form_end"));

        // Reusing the window, ShowProcess resets the title and comment to the preparing text.
        // EndFiltering then leaves the run stopped before cleanup.
        form->ShowProcess();
        QCOMPARE(form->windowTitle(), QStringLiteral("메일 검사"));
        QCOMPARE(labelText(form, "lbComment"), QStringLiteral("필터 준비중"));
        form->EndFiltering();
    }

    void autoCloseClosesAtTheEndAndTheChoiceIsKept() {
        profile_->deliverMails(2, 1);
        // With auto-close set, the window is unloaded when the run ends. The 2 + 1 delivered mails
        // give 3 result rows.
        engine::Option_Filtering_AutoClose = vb::True;
        host::StartFiltering();
        settle();
        QVERIFY(!gui::Loaded<FilteringProgressForm>());
        QCOMPARE(judged_, 3);
        QCOMPARE(engine::Option_Filtering_AutoClose, vb::True);

        // Unticked during a run: the window stays, and the choice is kept
        // when the window is closed by its close box.
        engine::Option_Filtering_Again = vb::True;
        // Unticks the auto-close box while the second run is between mails.
        atMailCount_[1] = [] {
            auto* form = gui::Loaded<FilteringProgressForm>();
            QTest::mouseClick(form->findChild<QCheckBox*>("cbAutoClose"), Qt::LeftButton);
        };
        host::StartFiltering();
        auto* form = gui::Loaded<FilteringProgressForm>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(judged_, 5);  // the spam of the first run left the Inbox
        testsupport::GrabPicture(form, QStringLiteral("filtering_progress_form_done"));
        // Closing by the close box must write the unticked state back to the option.
        form->close();
        settle();
        QVERIFY(!gui::Loaded<FilteringProgressForm>());
        QCOMPARE(engine::Option_Filtering_AutoClose, vb::False);
    }

    void escapeIsTheCancelButtonAndTheCloseBoxEndsTheRun() {
        auto* form = gui::Load<FilteringProgressForm>();
        form->ShowProcess();
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbCancel, QStringLiteral("검사를 취소하시겠습니까?"));
        // Escape behaves like the cancel button and asks first. Answering Cancel leaves
        // BatchRunning true.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(host::BatchRunning, vb::True);
        // The close box ends the run without asking, since only one answer was scripted and it is
        // already used.
        form->close();
        QCOMPARE(host::BatchRunning, vb::False);
        settle();
        QVERIFY(!gui::Loaded<FilteringProgressForm>());
    }

    void theDetailButtonShowsTheCheckLog() {
        auto* form = gui::Load<FilteringProgressForm>();
        form->ShowProcess();
        form->EndFiltering();
        // The detail button is usable only after EndFiltering, which is why the run is ended
        // first.
        QTest::mouseClick(button(form, "cmdDetail"), Qt::LeftButton);
        auto* log = gui::Loaded<forms::FilterResultForm>();
        QVERIFY(log && log->isVisible());
    }

    void theShutDownClosesARunningWindow() {
        auto* form = gui::Load<FilteringProgressForm>();
        form->ShowProcess();
        // Shutting down unloads the running window and clears BatchRunning without any question.
        host::CloseFilteringProgress();
        settle();
        QVERIFY(!gui::Loaded<FilteringProgressForm>());
        QCOMPARE(host::BatchRunning, vb::False);
    }

private:
    std::unique_ptr<formtest::BatchWindowProfile> profile_;
    std::unique_ptr<forms::FilteringProgressFormHook> hook_;
    // Counts every row passed to the engine's result sink during the current test.
    int judged_ = 0;  // result rows
    // One-shot actions keyed by the checked-mail count at which they run. Entries are erased once
    // they fire.
    std::map<int, std::function<void()>> atMailCount_;
    // Polls the progress label so the entries of atMailCount_ fire between mails.
    QTimer mailCountWatch_;
};

QTEST_MAIN(FilteringProgressFormTest)
#include "filtering_progress_form_qtest.moc"
