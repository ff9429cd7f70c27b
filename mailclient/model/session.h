// The shared state behind one application's objects: the store, the object
// caches that keep identities stable, and the watch on folders that raises
// ItemAdd for mail that appears in them and FolderRemove for folders that go.
//
// Changes the model makes itself (marks, moves, deletes) update the live item
// collections in place and are told apart from other programs' changes by the
// file names the watch reports, so they never make a collection read its
// whole folder again. Changes from outside make the folder be read anew.
#pragma once

#include "mailclient/model/directory_watcher.h"
#include "mailclient/model/model_services.h"
#include "mailclient/model/store/profile.h"
#include "mailclient/model/store/store_error.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    // The message's item object when someone holds one (it may carry unsaved
    // changes), else nothing; makes none.
    std::shared_ptr<Item> liveItem(const std::string& entryId) const;
    bool isContactFolder(const std::string& folderId);

    // A counter that changes whenever the folder's messages may have changed
    // in a way the collections did not follow; they re-read the folder then.
    uint64_t generation(const std::string& folderId);
    void touch(const std::string& folderId);

    // Item collections register for ItemAdd; folder collections for FolderRemove.
    void watchItems(const std::shared_ptr<Items>& items);
    void watchFolders(const std::string& parentId, const std::shared_ptr<Folders>& folders);

    // The model's own changes to a message, after the store made them.
    // `before` and `after` are where the message was and is.
    void messageMoved(const store::MessageInfo& before, const store::MessageInfo& after);
    void messageChanged(const store::MessageInfo& before, const store::MessageInfo& after);
    void messageDeleted(const store::MessageInfo& before);
    void messageRewritten(const store::MessageInfo& info);
    // The same for a caller that knows only the folders: the collections of
    // both folders read them again.
    void messageMoved(const std::string& entryId, const std::string& from, const std::string& to);
    // A folder was made in `parentId` by the model.
    void folderAdded(const std::string& parentId);
    // A folder was removed from (or moved out of) `parentId` by the model.
    void folderRemoved(const std::string& parentId);
    // A folder moved under another parent; the watch follows its directories.
    void folderMoved(const std::string& oldParentId, const std::string& newParentId);

    // Reads every watched folder now (for programs that deliver and want
    // the events without waiting for the file-system notice).
    void rescanWatchedFolders();

Q_SIGNALS:
    // Mail came into or left a watched folder (moved or deleted by the
    // model, or changed by another program), for windows that show it.
    void folderContentsChanged(const QString& folderId);
    // Folders were made, removed, renamed or moved under a watched folder
    // (by the model or by another program): views of the tree read it again.
    void folderTreeChanged();
    // Mail in a watched folder could not be recorded in the profile (the
    // disk full, writing refused), or the folder itself could not be read
    // (`folderUnreadable`: no permission, no file descriptor left): raised
    // once, when the folder's reading first fails; it is tried again until
    // it works. `errorNumber` is the system's error behind it (ENOSPC,
    // EACCES; 0 when unknown).
    void recordingFailed(const QString& folderId, int errorNumber, const QString& detail,
                         bool folderUnreadable);
    // A folder that raised recordingFailed was read (its mail is announced
    // next) or is no longer watched.
    void recordingRestored(const QString& folderId);

private:
    struct Watch {
        std::vector<std::weak_ptr<Items>> collections;
        std::unordered_map<std::string, bool> known;  // EntryID -> read, announced or present
        std::string dir;
    };
    struct FolderWatch {
        std::vector<std::weak_ptr<Folders>> collections;
        std::set<std::string> children;  // EntryIDs of the sub-folders last seen
        std::string dir;
    };

    void scheduleRescan(const std::string& folderId);
    void scheduleFolderCheck(const std::string& parentId);
    void flushPending();
    void rescan(const std::string& folderId);
    void announceMovedIn(const std::string& folderId, const std::vector<std::string>& entryIds);
    void checkFolders(const std::string& parentId);
    std::set<std::string> childIds(const std::string& parentId);
    void onEntryChanged(const std::string& dir, const std::string& name, bool directory);
    void expectChange(const std::filesystem::path& file);
    void watchItemDirs(const std::string& folderId, Watch& watch);
    void unwatchItemDirs(Watch& watch);
    // Drops the watch of a folder whose first reading failed.
    void forgetWatch(const std::string& folderId);
    std::vector<std::shared_ptr<Items>> liveCollections(const std::string& folderId);
    void raiseFolderRemove(const std::string& parentId, int times);

    std::unique_ptr<store::Profile> profile_;
    std::shared_ptr<ModelServices> services_;
    Application* application_ = nullptr;
    std::weak_ptr<NameSpace> nameSpace_;
    std::map<std::string, std::weak_ptr<MAPIFolder>> folders_;
    std::unordered_map<std::string, std::weak_ptr<Item>> items_;
    std::size_t itemsAfterPrune_ = 1024;
    std::map<std::string, uint64_t> generations_;
    uint64_t nextGeneration_ = 1;

    std::map<std::string, Watch> watches_;
    std::unordered_map<std::string, std::string> itemDirs_;  // new/ and cur/ -> folder
    std::map<std::string, FolderWatch> folderWatches_;
    std::unordered_map<std::string, std::string> folderDirs_;  // folder directory -> its id
    // Notices of the model's own file changes still to come ("dir/name").
    std::unordered_multiset<std::string> expected_;
    DirectoryWatcher watcher_;
    std::set<std::string> pending_;
    std::set<std::string> pendingFolderChecks_;
    std::map<std::string, std::vector<std::string>> movedIn_;  // folder -> EntryIDs to announce
    QTimer rescanTimer_;
    // Folders whose reading failed (the database busy, the disk full) are
    // read again after a pause that doubles after each failure in a row.
    void retryLater(const std::string& folderId);
    // A folder's reading failed, or worked again (tells of each change once).
    void recordingFailedFor(const std::string& folderId, int errorNumber, const char* detail,
                            bool folderUnreadable = false);
    void recordingFailedFor(const std::string& folderId, const store::StoreError& error);
    void recordingRestoredFor(const std::string& folderId);
    std::set<std::string> failed_;
    std::set<std::string> unrecorded_;  // folders told of by recordingFailed
    // Folders whose readings fail because another program holds the
    // database, since when (not told before kBusyUntold).
    std::map<std::string, std::chrono::steady_clock::time_point> busySince_;
    QTimer retryTimer_;
    int retryDelayMs_ = kFirstRetryMs;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 8000;
    // How long a listing waits for another program's write lock.
    static constexpr std::chrono::milliseconds kListingWait{250};
    static constexpr std::chrono::seconds kBusyUntold{10};
};

}  // namespace mailclient::model
