/*
 * PelorinMain only stores the application at connection and starts on its Startup event.
 * InitPelorin, guarded by started_, wires the explorers and runs the main module's initialisation.
 * It then locates the mail and spam folders, puts the toolbar on the active explorer, runs the
 * start-up tasks, starts the scan timer and binds the watched folders. Explorer events move the
 * toolbar to a single explorer and rebind folders when the store count changes. UninitPelorin,
 * guarded by shutDown_, runs from OnDisconnection or the destructor, and releaseAll disconnects
 * every signal before dropping the client objects.
 */
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/skip_errors.h"

#include <QTimer>
#include <exception>

#include "PelorinCommon/native_exports.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

namespace model = mailclient::model;

// This counts the top-level folders of the name space and uses that as the number of open stores.
// It needs OutlookNameSpace, which InitMainModule sets.
int storeCount() {
    return engine::OutlookNameSpace->Folders()->Count();
}

}  // namespace

PelorinMain::PelorinMain() = default;

// A start without a disconnection is shut down here, and releaseAll then drops the references,
// including one held only from OnConnection.
PelorinMain::~PelorinMain() {
    // A client that deletes the object without disconnecting it still gets a
    // clean shut-down.
    if (started_ && !shutDown_) SkipErrors([this] { UninitPelorin(); });
    releaseAll();
}

void PelorinMain::OnConnection(std::shared_ptr<model::Application> Application,
                               mailclient::addin::ext_ConnectMode,
                               const mailclient::addin::AddInInstance&, QVariantList&) {
    cur_Application = std::move(Application);
    connect(cur_Application.get(), &model::Application::Startup, this,
            &PelorinMain::cur_Application_Startup);
}

void PelorinMain::OnDisconnection(mailclient::addin::ext_DisconnectMode, QVariantList&) {
    UninitPelorin();
}

void PelorinMain::OnAddInsUpdate(QVariantList&) {}
void PelorinMain::OnStartupComplete(QVariantList&) {}
void PelorinMain::OnBeginShutdown(QVariantList&) {}

void PelorinMain::cur_Application_Startup() {
    InitPelorin();
}

void PelorinMain::InitPelorin() {
    // started_ is set before the try, so a start that fails part-way is not tried again, and
    // UninitPelorin still tears down what was built.
    if (started_) return;
    started_ = true;
    try {
        ChangeToAppFolder();
        cur_Inspectors = cur_Application->Inspectors();
        cur_Explorers = cur_Application->Explorers();
        connect(cur_Explorers.get(), &model::Explorers::NewExplorer, this,
                [this](std::shared_ptr<model::Explorer> e) { cur_Explorers_NewExplorer(e); });
        InitMainModule(this, cur_Application);
        // This baseline is what plExplorer_Activate compares against to notice an added or removed
        // store.
        StoreCount = int16_t(storeCount());
        LocateMailFolders();
        engine::InitSpamFolders();
        bindExplorer(cur_Application->ActiveExplorer());
        if (plExplorer) MakeExplorerCommandBar(plExplorer);
        RunStartupTasks();
        // ShuttingDown is cleared before the scan timer starts, because the scan stops at once
        // while it is set.
        engine::ShuttingDown = vb::False;
        MainForm::instance().OldFilterTimer->start();
        InitInspectorFolder();
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorMessage(QStringLiteral("펠로린 초기화 도중 에러가 발생했습니다.") +
                                 vb::vbCrLf +
                                 QStringLiteral("펠로린이 올바르게 실행되지 않을 수 있습니다."));
    }
}

// Each lookup runs in its own SkipErrors call, so Deleted Items and Inbox are still searched, from
// a null root, if the root lookup fails. The old FolderRemove connection is dropped before the new
// one, so the handler is never connected twice.
void PelorinMain::LocateMailFolders() {
    SkipErrors([] {
        engine::RootFolder =
            engine::GetRootFolder(engine::OutlookNameSpace->GetDefaultFolder(model::olFolderInbox));
    });
    SkipErrors(
        [] { engine::DeletedItemsFolder = engine::FindDeletedItemsFolder(engine::RootFolder); });
    SkipErrors([] { engine::InboxFolder = engine::FindInboxFolder(engine::RootFolder); });
    SkipErrors([this] {
        if (DeleteFolders) DeleteFolders->disconnect(this);
        DeleteFolders.reset();
        if (!engine::DeletedItemsFolder) return;
        DeleteFolders = engine::DeletedItemsFolder->Folders();
        connect(DeleteFolders.get(), &model::Folders::FolderRemove, this,
                &PelorinMain::DeleteFolders_FolderRemove);
    });
}

// A removed sub-folder of Deleted Items may have been a spam folder, so the spam folders are
// located again.
void PelorinMain::DeleteFolders_FolderRemove() {
    SkipErrors([] { engine::InitSpamFolders(); });
}

// Disconnecting the previous explorer means only one explorer's Activate and Close events reach
// this object.
void PelorinMain::bindExplorer(std::shared_ptr<model::Explorer> explorer) {
    if (plExplorer) plExplorer->disconnect(this);
    plExplorer = std::move(explorer);
    if (!plExplorer) return;
    connect(plExplorer.get(), &model::Explorer::ActivateEvent, this,
            &PelorinMain::plExplorer_Activate);
    connect(plExplorer.get(), &model::Explorer::CloseEvent, this, &PelorinMain::plExplorer_Close);
}

void PelorinMain::plExplorer_Activate() {
    SkipErrors([this] {
        if (!plMenuBar && plExplorer) MakeExplorerCommandBar(plExplorer);
    });
    SkipErrors([this] {
        // Example: StoreCount 2 and a count of 3 after a store is added reopens the store list,
        // records 3 and rebinds the watched folders.
        const int count = storeCount();
        if (count == StoreCount) return;
        native::OpenMsgStoreList();
        StoreCount = int16_t(count);
        InitInspectorFolder();
    });
}

void PelorinMain::plExplorer_Close() {
    SkipErrors([this] {
        if (plMenuBar) RemoveExplorerCommandBar();
    });
    SkipErrors([this] {
        std::shared_ptr<model::Explorer> other;
        if (cur_Explorers) {
            // The search runs from the last explorer backwards and takes the first one that is not
            // the closing explorer. If none is found, plExplorer becomes null and no toolbar is
            // built.
            for (int i = cur_Explorers->Count(); i >= 1; --i) {
                auto candidate = cur_Explorers->Item(i);
                if (candidate != plExplorer) {
                    other = candidate;
                    break;
                }
            }
        }
        bindExplorer(other);
        if (!other) return;
        MakeExplorerCommandBar(other);
        other->Activate();
    });
}

void PelorinMain::cur_Explorers_NewExplorer(const std::shared_ptr<model::Explorer>& Explorer) {
    SkipErrors([this] {
        if (plMenuBar) RemoveExplorerCommandBar();
    });
    // The toolbar is built on it by its first activation.
    bindExplorer(Explorer);
}

void PelorinMain::UninitPelorin() {
    if (shutDown_) return;
    // shutDown_ is set first, so the later call from the destructor after OnDisconnection returns
    // at once. ShuttingDown is set before the teardown, so a running queue tick or scan stops at
    // its next mail.
    shutDown_ = true;
    engine::ShuttingDown = vb::True;
    if (started_) {
        ClearInspectorFolder();
        ShutdownMainModule();
    }
    releaseAll();
}

// Every signal connection is removed before its object is released. The engine's folder references
// found by LocateMailFolders are cleared here too.
void PelorinMain::releaseAll() {
    // The toolbar is temporary: the client discards it with its window.
    releaseToolbarButtons();
    plMenuBar.reset();
    plOnlineButton.reset();
    for (auto& entry : ClipboardBackup) entry = ClipboardEntry{};
    if (cur_Application) cur_Application->disconnect(this);
    if (cur_Explorers) cur_Explorers->disconnect(this);
    if (DeleteFolders) DeleteFolders->disconnect(this);
    bindExplorer(nullptr);
    cur_Application.reset();
    DeleteFolders.reset();
    cur_Inspectors.reset();
    cur_Explorers.reset();
    engine::InboxFolder.reset();
    engine::DeletedItemsFolder.reset();
    engine::RootFolder.reset();
}

}  // namespace host
