// PelorinMain: the add-in object the mail client creates and connects. It
// holds the client objects whose events drive the add-in (the application,
// the explorers and inspectors, the explorer that carries the toolbar, the
// Deleted Items sub-folders and the 20 watched folders' items), runs the
// start-up when the client reports it has started and the shut-down when the
// client disconnects it, keeps the toolbar on one explorer window, and
// saves and restores the user's clipboard around the toolbar's faces.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>

#include "mailclient/app/addin_interface.h"

namespace mailclient::model {
class Application;
class CommandBar;
class CommandBarButton;
class Explorer;
class Explorers;
class Folders;
class Inspector;
class Inspectors;
class Item;
class Items;
}  // namespace mailclient::model

namespace host {

// The ProgID the add-in is registered and created under.
inline constexpr const char* kPelorinProgId = "PelorinOutlook.PelorinMain";
inline constexpr int kWatchedFolderSlots = 20;

class PelorinMain : public QObject, public mailclient::addin::IDTExtensibility2 {
    Q_OBJECT
public:
    PelorinMain();
    ~PelorinMain() override;

    // IDTExtensibility2: the connection only keeps the application; the
    // start-up waits for the application's Startup event.
    void OnConnection(std::shared_ptr<mailclient::model::Application> Application,
                      mailclient::addin::ext_ConnectMode ConnectMode,
                      const mailclient::addin::AddInInstance& AddInInst,
                      QVariantList& custom) override;
    void OnDisconnection(mailclient::addin::ext_DisconnectMode RemoveMode,
                         QVariantList& custom) override;
    void OnAddInsUpdate(QVariantList& custom) override;
    void OnStartupComplete(QVariantList& custom) override;
    void OnBeginShutdown(QVariantList& custom) override;

    // The toolbar on the current explorer; nothing while there is none.
    std::shared_ptr<mailclient::model::CommandBar> plMenuBar;
    // An online-filter toolbar that the add-in never builds: always empty.
    std::shared_ptr<mailclient::model::CommandBar> plOnlineButton;
    // The toolbar's check and check-log buttons (created hidden).
    std::shared_ptr<mailclient::model::CommandBarButton> plFilteringButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plFilterLogButton;

    void InitPelorin();
    void UninitPelorin();
    void MakeExplorerCommandBar(const std::shared_ptr<mailclient::model::Explorer>& Exp);
    void RemoveExplorerCommandBar();
    // Item windows get no toolbar: nothing calls this, and it does nothing.
    void MakeInspectorCommandBar(const std::shared_ptr<mailclient::model::Inspector>& oInspector);
    // Enables or disables the toolbar (start-up tasks).
    void EnableToolbar(bool enabled);

    // Watched folders: slot N (1 to 20) watches position N - 1 of the
    // watched-folder table.
    void ClearInspectorFolder();
    void InitInspectorFolder();
    void SetInspectorFolder(int16_t Index, const QString& EntryID);
    void CheckItem(int16_t Index, const std::shared_ptr<mailclient::model::Item>& Item);
    // The items bound to a slot (1 to 20), for tests and the folders page.
    std::shared_ptr<mailclient::model::Items> folderItems(int index) const;

    void BackupClipboard();
    void RestoreClipboard();

    bool isStarted() const { return started_; }
    std::shared_ptr<mailclient::model::Explorer> explorer() const { return plExplorer; }

private:
    void cur_Application_Startup();
    void plExplorer_Activate();
    void plExplorer_Close();
    void cur_Explorers_NewExplorer(const std::shared_ptr<mailclient::model::Explorer>& Explorer);
    void DeleteFolders_FolderRemove();
    void LocateMailFolders();
    void bindExplorer(std::shared_ptr<mailclient::model::Explorer> explorer);
    void releaseAll();

    // The toolbar's buttons (explorer_toolbar.cpp), each held for its Click.
    void plPelorinButton_Click();
    void plOptionButton_Click();
    void plFilteringButton_Click();
    void plFilterLogButton_Click();
    void plToFriendButton_Click();
    void plToSpammerButton_Click();
    void plToSpamMailButton_Click();
    void plSendWarningButton_Click();
    void plMailInfoButton_Click();
    void plDeleteButton_Click();
    void releaseToolbarButtons();
    std::shared_ptr<mailclient::model::CommandBarButton> plPelorinButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plOptionButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plToFriendButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plToSpammerButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plToSpamMailButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plSendWarningButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plMailInfoButton;
    std::shared_ptr<mailclient::model::CommandBarButton> plDeleteButton;

    std::shared_ptr<mailclient::model::Application> cur_Application;
    std::shared_ptr<mailclient::model::Explorers> cur_Explorers;
    std::shared_ptr<mailclient::model::Inspectors> cur_Inspectors;
    std::shared_ptr<mailclient::model::Explorer> plExplorer;
    std::shared_ptr<mailclient::model::Folders> DeleteFolders;
    // Slots 1 to 20; slot 0 is never used.
    std::array<std::shared_ptr<mailclient::model::Items>, kWatchedFolderSlots + 1> FolderItems;
    int16_t StoreCount = 0;

    // One entry per clipboard format the add-in saves, in a fixed order.
    struct ClipboardEntry {
        int16_t Format = 0;  // the clipboard format's number
        QString Text;
        QVariant Picture;  // empty for the text formats
        bool Saved = false;
    };
    std::array<ClipboardEntry, 8> ClipboardBackup;

    bool started_ = false;
    bool shutDown_ = false;
};

}  // namespace host
