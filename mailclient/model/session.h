// The shared state behind one application's objects: the store, the object
// caches that keep identities stable, and the watch on folders that raises
// ItemAdd for mail that appears in them.
#pragma once

#include "mailclient/model/model_services.h"
#include "mailclient/model/store/profile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mailclient::model {

class Application;
class Folders;
class Item;
class Items;
class MAPIFolder;
class NameSpace;

class Session : public QObject, public std::enable_shared_from_this<Session> {
    Q_OBJECT
public:
    Session(const std::filesystem::path& profileDir, std::shared_ptr<ModelServices> services);
    ~Session() override;

    store::Profile& profile() { return *profile_; }
    ModelServices& services() { return *services_; }

    std::shared_ptr<NameSpace> nameSpace();
    void setApplication(Application* application) { application_ = application; }
    Application* application() const { return application_; }

    // One object per folder and per message while someone holds it.
    std::shared_ptr<MAPIFolder> folderObject(const store::FolderInfo& info);
    std::shared_ptr<MAPIFolder> folderById(const std::string& entryId);  // throws
    std::shared_ptr<Item> itemObject(const store::MessageInfo& info);
    std::shared_ptr<Item> itemById(const std::string& entryId);  // throws
    bool isContactFolder(const std::string& folderId);

    // A counter that changes whenever the folder's messages may have changed;
    // item collections re-read the folder when it moved on.
    uint64_t generation(const std::string& folderId);
    void touch(const std::string& folderId);

    // Item collections register for ItemAdd; folder collections for FolderRemove.
    void watchItems(const std::shared_ptr<Items>& items);
    void watchFolders(const std::string& parentId, const std::shared_ptr<Folders>& folders);
    // Called after the model itself moved a message into or out of a folder.
    void messageMoved(const std::string& entryId, const std::string& from, const std::string& to);
    void folderRemoved(const std::string& parentId);

    // Reads every watched folder now (for programs that deliver and want
    // the events without waiting for the file-system notice).
    void rescanWatchedFolders();

private:
    void scheduleRescan(const std::string& folderId);
    void rescan(const std::string& folderId);
    void onDirectoryChanged(const QString& path);

    std::unique_ptr<store::Profile> profile_;
    std::shared_ptr<ModelServices> services_;
    Application* application_ = nullptr;
    std::weak_ptr<NameSpace> nameSpace_;
    std::map<std::string, std::weak_ptr<MAPIFolder>> folders_;
    std::map<std::string, std::weak_ptr<Item>> items_;
    std::map<std::string, uint64_t> generations_;
    uint64_t nextGeneration_ = 1;

    struct Watch {
        std::vector<std::weak_ptr<Items>> collections;
        std::set<std::string> known;  // EntryIDs already announced or present
        QString dir;
    };
    std::map<std::string, Watch> watches_;
    std::map<std::string, std::vector<std::weak_ptr<Folders>>> folderWatches_;
    QFileSystemWatcher watcher_;
    std::set<std::string> pending_;
    QTimer rescanTimer_;
};

}  // namespace mailclient::model
