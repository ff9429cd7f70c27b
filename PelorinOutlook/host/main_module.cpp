/*
 * Holds the objects that live as long as the add-in and runs its three phases: InitMainModule once
 * the client has started, RunStartupTasks after it, and ShutdownMainModule at disconnection.
 * Initialisation keeps the application and its MAPI name space, creates the settings access, logs
 * on, loads the four list files and publishes raw pointers to them to the engine. Start-up tasks
 * talk to the server, enable the toolbar, register the tray icon and show the first-run friend
 * setup. Shut-down saves, stops timers and windows, waits for background calls and logs off. It
 * clears the engine's pointers before it frees the lists they point at.
 */
#include "PelorinOutlook/host/main_module.h"

#include <QDir>
#include <QTimer>
#include <exception>

#include "PelorinCommon/native_exports.h"
#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pelorin_util.h"
#include "PelorinCommon/save_failures.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/hit_count_saves.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/friend_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/process_form.h"
#include "PelorinOutlook/forms/update_info_form.h"
#include "PelorinOutlook/host/batch_run.h"
#include "PelorinOutlook/host/filtering_progress.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/server_info.h"
#include "PelorinOutlook/host/skip_errors.h"
#include "mailclient/model/application.h"
#include "mailclient/model/name_space.h"
#include "platform/core/paths.h"
#include "platform/gui/background_call.h"
#include "platform/gui/form_list.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

// The check log takes every judged mail and the folder operations show the
// progress window, from start-up to shut-down.
std::unique_ptr<forms::FilterResultFormHook> checkLogHook;
std::unique_ptr<forms::ProcessFormHook> progressHook;
// The batch run reports to its progress window.
std::unique_ptr<forms::FilteringProgressFormHook> filteringProgressHook;

// The engine gets non-owning copies of the four lists. They stay valid only until
// ShutdownMainModule nulls them and then resets the owners.
void publishLists() {
    engine::UserEmailList = UserEmail.get();
    engine::OnlineBlackList = OnlineBlack.get();
    engine::UserFilterList = UserFilter.get();
    engine::OnlineFilterList = OnlineFilter.get();
}

// The default mail name is swapped to the client's name around the native log-on and put back
// afterwards. A return of 0 from the log-on means failure and only shows an info box.
void logOn() {
    const QString defaultMail = Util->GetDefaultMailName();
    Util->SetDefaultMailName(QStringLiteral("Microsoft Outlook"));
    if (native::OutlookLogon() == 0) {
        engine::ShowInfoMessage(QStringLiteral("펠로린을 실행할 수 없었습니다.") + vb::vbCrLf +
                                QStringLiteral("Outlook이 로그오프상태인지 확인하세요.") +
                                vb::vbCrLf +
                                QStringLiteral("펠로린이 올바르게 동작하지 않을 것입니다. "
                                               "재실행해주세요."));
    }
    // A failed log-on is still logged off at shut-down.
    LoggedOn = vb::True;
    Util->SetDefaultMailName(defaultMail);
}

// Each list is bound to its file in the add-in's folder, and all four are loaded before any is
// published. If a load throws, publishLists is skipped and the engine's pointers stay null.
// InitMainModule's catch then reports the failure.
void loadLists() {
    UserEmail = std::make_unique<PelorinEmail>();
    OnlineBlack = std::make_unique<PelorinEmail>();
    UserFilter = std::make_unique<PelorinFilter>();
    OnlineFilter = std::make_unique<PelorinFilter>();
    UserEmail->InitPelorinEmail(AppFilePath(QStringLiteral("email.dat")));
    OnlineBlack->InitPelorinEmail(AppFilePath(QStringLiteral("black.dat")));
    UserFilter->InitPelorinFilter(AppFilePath(QStringLiteral("filter.dat")));
    OnlineFilter->InitPelorinFilter(AppFilePath(QStringLiteral("online.dat")));
    UserEmail->LoadEmailFile();
    OnlineBlack->LoadEmailFile();
    UserFilter->LoadFilterFile();
    OnlineFilter->LoadFilterFile();
    publishLists();
}

}  // namespace

// Example: with the add-in's folder at D/app and name "email.dat", the result is D/app/email.dat.
QString AppFilePath(const QString& name) {
    return QDir(QString::fromStdString(platform::paths::appDir().string())).filePath(name);
}

void ChangeToAppFolder() {
    QDir::setCurrent(QString::fromStdString(platform::paths::appDir().string()));
}

// The three form hooks are created in their own SkipErrors call, ahead of the try block, so that a
// failure later in initialisation does not stop them being created. Inside the try, Util must
// exist before logOn, which reads and restores the default mail name through it. An exception
// skips every later step, which is why later code checks Util and the lists for null.
void InitMainModule(PelorinMain* addIn,
                    std::shared_ptr<mailclient::model::Application> application) {
    SkipErrors([] {
        checkLogHook = std::make_unique<forms::FilterResultFormHook>();
        progressHook = std::make_unique<forms::ProcessFormHook>();
        filteringProgressHook = std::make_unique<forms::FilteringProgressFormHook>();
    });
    try {
        ChangeToAppFolder();
        MainAddIn = addIn;
        OutlookApplication = std::move(application);
        // The watched-folder list of InitOptions looks its folders up here.
        engine::OutlookNameSpace = OutlookApplication->GetNamespace(QStringLiteral("MAPI"));
        Util = std::make_unique<PelorinUtil>();
        engine::RegisterUpdateManager();
        logOn();
        loadLists();
        engine::InitOptions(OutlookApplication->Version());
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("초기화에 실패했습니다.") + vb::vbCrLf +
                                 QStringLiteral("펠로린이 올바르게 실행되지 않을 수 있습니다."));
    }
}

void RunStartupTasks() {
    FetchServerInfo();
    CheckNewNotice();
    CheckUpdateReminder();
    SkipErrors([] {
        // MainAddIn is null when InitMainModule failed before it was set.
        if (MainAddIn) MainAddIn->EnableToolbar(true);
    });
    SkipErrors([] {
        MainForm& form = MainForm::instance();
        if (Util) Util->RegistTrayIcon(form.hWnd(), form.iconHandle());
    });
    // The first-run friend setup, once. What it added and the mark that it
    // was shown are written at once: a crash, or a quit that cannot write,
    // would otherwise show it again at the next start.
    SkipErrors([] {
        // The flag is set before SaveUIOptions runs, so the saved options record that the guide
        // was shown.
        if (engine::Option_Start_FriendForm == vb::False) {
            SkipErrors([] { gui::Load<forms::FriendForm>()->ShowGuide(UserEmail.get()); });
            engine::Option_Start_FriendForm = vb::True;
            pelorin::SaveFailureBox failures;
            SkipErrors([] {
                if (UserEmail) UserEmail->SaveEmailFile();
            });
            SkipErrors([] { engine::SaveUIOptions(); });
        }
    });
}

// Hit-count saves end first, then the lists and options are written under one SaveFailureBox
// scope. Only after that are the windows, the queue and the log-on torn down.
void ShutdownMainModule() {
    SkipErrors([] { engine::EndHitCountSaves(); });
    {
        // The saves that fail are told together, each with its cause.
        pelorin::SaveFailureBox failures;
        SkipErrors([] {
            if (UserEmail) UserEmail->SaveEmailFile();
        });
        SkipErrors([] {
            if (UserFilter) UserFilter->SaveFilterFile();
        });
        SkipErrors([] { engine::SaveOptions(); });
    }
    SkipErrors([] {
        // exists() is checked before instance(), and the icon is removed before MainForm is
        // unloaded, because removal needs its window handle.
        if (Util && MainForm::exists()) Util->UnRegistTrayIcon(MainForm::instance().hWnd());
    });
    SkipErrors([] {
        // The progress window is closed only while a batch run is marked as running.
        if (BatchRunning != vb::False) CloseFilteringProgress();
    });
    SkipErrors([] {
        // Both timers stop before the queue is cleared and the main form unloaded, so no tick or
        // scan starts on a cleared queue.
        if (MainForm::exists()) {
            MainForm::instance().FilterTimer->stop();
            MainForm::instance().OldFilterTimer->stop();
        }
    });
    SkipErrors([] { NewMailPopupEnd(); });
    SkipErrors([] { ClearMailQueue(); });
    SkipErrors([] { NoticeForm::unload(); });
    SkipErrors([] { UpdateInfoForm::unload(); });
    SkipErrors([] { MainForm::unload(); });
    SkipErrors([] {
        checkLogHook.reset();
        progressHook.reset();
        filteringProgressHook.reset();
    });
    // Every other window still loaded goes with it.
    SkipErrors([] { gui::UnloadAllForms(); });
    // A warning mail or server test still under way runs the add-in's code:
    // it ends (within its deadline) before the add-in may be unloaded.
    SkipErrors([] { gui::WaitForBackgroundCalls(); });
    SkipErrors([] {
        // LoggedOn is cleared after the log-off, so a second shut-down does not log off again.
        if (LoggedOn != vb::False) native::OutlookLogoff();
        LoggedOn = vb::False;
    });
    // The engine's copies are nulled before the owners are reset. The name space is dropped before
    // the application it came from.
    SkipErrors([] {
        engine::UserEmailList = nullptr;
        engine::OnlineBlackList = nullptr;
        engine::UserFilterList = nullptr;
        engine::OnlineFilterList = nullptr;
        UserEmail.reset();
        OnlineBlack.reset();
        UserFilter.reset();
        OnlineFilter.reset();
        engine::DefaultSpamFolder.reset();
        engine::AdvSpamFolder.reset();
        engine::AdultSpamFolder.reset();
        engine::VirusSpamFolder.reset();
        Util.reset();
        engine::OutlookNameSpace.reset();
        OutlookApplication.reset();
        MainAddIn = nullptr;
    });
}

}  // namespace host
