// The small dialogs keep the one size their layout gives them: the window
// manager offers no maximise and a drag cannot stretch them, where their
// few controls ended scattered over a maximised window. The windows whose
// lists and texts use more room (the check log, the import and first-run
// lists, the notice, the warning mail, the rule wizard) still grow.
#include <QDialog>
#include <QTest>
#include <functional>

#include "PelorinCommon/guide_forms.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/new_mail_form.h"
#include "PelorinOutlook/forms/process_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "PelorinOutlook/forms/start_filtering_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/forms/to_spammer_form.h"
#include "platform/gui/form_list.h"

using Maker = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Maker)

class OneSizeWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { gui::UnloadAllForms(); }

    void windowsKeepTheirSize_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("oneSize");
        struct Window {
            const char* name;
            Maker make;
            bool oneSize;
        };
        const Window windows[] = {
            {"check progress", [] { return gui::Load<forms::FilteringProgressForm>(); }, true},
            {"mail info", [] { return gui::Load<forms::MailInfoForm>(); }, true},
            {"new-mail pop-up", [] { return gui::Load<forms::NewMailForm>(); }, true},
            {"processing", [] { return gui::Load<forms::ProcessForm>(); }, true},
            {"start check", [] { return gui::Load<forms::StartFilteringForm>(); }, true},
            {"block rule", [] { return gui::Load<forms::ToBlockFilter>(); }, true},
            {"to friends", [] { return gui::Load<forms::ToFriendForm>(); }, true},
            {"to spammers", [] { return gui::Load<forms::ToSpammerForm>(); }, true},
            {"guide 2", [] { return new GuideForm2; }, true},
            {"guide 3", [] { return new GuideForm3; }, true},
            {"guide 4", [] { return new GuideForm4; }, true},
            {"guide 5", [] { return new GuideForm5; }, true},
            {"guide 6", [] { return new GuideForm6; }, true},
            {"check log", [] { return gui::Load<forms::FilterResultForm>(); }, false},
            {"warning mail", [] { return gui::Load<forms::SendMailForm>(); }, false},
        };
        for (const Window& w : windows) QTest::newRow(w.name) << w.make << w.oneSize;
    }
    void windowsKeepTheirSize() {
        QFETCH(Maker, make);
        QFETCH(bool, oneSize);
        formtest::FormProfile profile;
        QWidget* window = make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize opened = window->size();
        window->resize(opened * 2);
        QCoreApplication::processEvents();
        if (oneSize) {
            QCOMPARE(window->minimumSize(), window->maximumSize());
            QCOMPARE(window->size(), opened);
            // The one size holds everything the layout asks for.
            QVERIFY(window->width() >= window->minimumSizeHint().width());
            QVERIFY(window->height() >= window->minimumSizeHint().height());
        } else {
            QCOMPARE(window->size(), opened * 2);
        }
        window->hide();
        if (qobject_cast<GuidePage*>(window)) delete window;  // the guide's caller owns its pages
    }
};

QTEST_MAIN(OneSizeWindowsTest)
#include "one_size_windows_qtest.moc"
