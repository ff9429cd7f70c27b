// A mail profile on disk: message stores whose folders are Maildir
// directories, and one SQLite database for what Maildir can't hold.
//
// Layout: <profile>/<store name>/ is a store's top folder; every folder is a
// directory with cur/, new/ and tmp/, and its sub-folders are sub-directories
// under their UTF-8 names (as mbsync writes with "SubFolders Verbatim").
// <profile>/profile.db keeps EntryIDs of folders and messages, folder item
// types, the Mileage mark and user properties.
//
// Folders and messages found on disk get an EntryID the first time they are
// listed; the EntryID of a message stays while it exists, also across moves.
// Every change to message bytes is written to tmp/ and renamed into place.
#pragma once

#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/mime_types.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mailclient::store {

namespace fs = std::filesystem;
class Transaction;

// Item types of folders, as the object model numbers them.
enum ItemType : int { kMailItems = 0, kAppointmentItems = 1, kContactItems = 2, kTaskItems = 3 };

struct FolderInfo {
    std::string entryId;
    std::string name;      // UTF-8, the directory's name
    std::string parentId;  // "" for a store's top folder
    int itemType = kMailItems;
    fs::path dir;  // absolute directory
};

struct MessageInfo {
    std::string entryId;
    std::string folderId;
    fs::path path;  // the current file
    bool seen = false;
    // The file's modification time when findMessage or message found it
    // (one look at the file answers both where it is and when it changed).
    fs::file_time_type modified{};
    // Its folder's item type, when this look-up read the folder's row with
    // the message's (a look-up answered from memory leaves it unknown, as
    // the folder may have changed since).
    std::optional<int> folderItemType;
};

struct UserProperty {
    std::string name;
    int type = 1;       // 1 text, 3 number, 6 yes/no, ...
    std::string value;  // stored as text
};

// Marks a move gives the message in the same step; what is not set stays.
struct MessageMarks {
    std::optional<std::string> mileage;
    std::optional<bool> seen;
    std::vector<UserProperty> properties;
    bool empty() const { return !mileage && !seen && properties.empty(); }
};

class Profile {
public:
    // Opens (and creates when missing) the profile in `dir`. A damaged
    // database is kept aside and the index made again from the folders
    // (see profile_damage.h).
    explicit Profile(const fs::path& dir);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const fs::path& dir() const { return dir_; }

    // Folders ------------------------------------------------------------
    std::vector<FolderInfo> stores();
    std::vector<FolderInfo> subFolders(const std::string& folderId);
    FolderInfo folder(const std::string& folderId);  // throws NotFound
    std::optional<FolderInfo> findFolder(const std::string& folderId);
    // The item type recorded for a folder (one look-up, the directory not
    // checked); nothing for an unknown folder.
    std::optional<int> folderItemType(const std::string& folderId);
    FolderInfo createStore(const std::string& name);
    FolderInfo createFolder(const std::string& parentId, const std::string& name, int itemType);
    // Deletes the folder, its sub-folders and their messages.
    void removeFolder(const std::string& folderId);
    FolderInfo moveFolder(const std::string& folderId, const std::string& newParentId);
    void setFolderItemType(const std::string& folderId, int itemType);

    // Messages -----------------------------------------------------------
    // The folder's messages in arrival order, after picking up files that
    // appeared or vanished on disk. A folder whose new/ or cur/ cannot be
    // read (no permission, no file descriptor left) throws
    // StoreError(Unreadable) with the system's error and keeps every row as
    // it was. Only a listing that finds files to record takes the database's
    // write lock; one that waits for it longer than the listing wait throws
    // StoreError(Io, EBUSY).
    std::vector<MessageInfo> messages(const std::string& folderId);
    // How long a listing waits for the write lock another program holds
    // (the database's usual 10 s unless set: a program that lists on its
    // interface thread sets a short one and reads the folder again later).
    void setListingWait(std::chrono::milliseconds wait);
    // The folder's messages as the database last recorded them, in arrival
    // order, without reading the folder (their files may have gone since).
    std::vector<MessageInfo> recordedMessages(const std::string& folderId);
    std::optional<MessageInfo> findMessage(const std::string& entryId);
    MessageInfo message(const std::string& entryId);  // throws NotFound
    // Delivers new bytes into the folder (cur/ when seen, else new/). For
    // many messages at once, MessageBatch does the same with one flush.
    MessageInfo addMessage(const std::string& folderId, std::string_view bytes, bool seen);
    // Replaces the bytes of a message atomically.
    void replaceMessage(const std::string& entryId, std::string_view bytes);
    // The same with bytes written as they come (a large message is not held whole).
    void replaceMessage(const std::string& entryId, const maildir::FileWriter& write);
    // Moves the file into another folder; EntryID, Mileage and user
    // properties go with it.
    MessageInfo moveMessage(const std::string& entryId, const std::string& targetFolderId);
    // The same move (into the folder it lies in, too) with marks set in one
    // step: move and marks are journalled together before the file goes, and
    // the marks are written only with the row that records the file at its
    // destination. A process killed at any point leaves the message either
    // where it was without the marks, or in the target with all of them (the
    // next opening or listing finishes a journalled move). The journal must
    // reach the database before the file moves, so this refuses to run
    // inside a WriteGroup or another transaction.
    MessageInfo moveMessage(const std::string& entryId, const std::string& targetFolderId,
                            const MessageMarks& marks);
    // One step of moveMessages: the message, the folder it goes to (its own
    // folder, or none, to mark it where it lies) and the marks it gets.
    struct MarkedMove {
        std::string entryId;
        std::string targetFolderId;
        MessageMarks marks;
    };
    // What became of one step: the message before and after it, or the error
    // that left the message as it was.
    struct MoveOutcome {
        MessageInfo before, after;
        std::exception_ptr error;
    };
    // Many marked moves with the promise of moveMessage for each, in two
    // commits for all of them: the moves are journalled together, the files
    // renamed, then the rows and marks recorded together. A step that fails
    // by itself (its message or folder gone, its file not renamed) leaves its
    // message as it was and says so in its outcome; a database failure fails
    // them all (throws StoreError), each message left as a kill there would.
    std::vector<MoveOutcome> moveMessages(const std::vector<MarkedMove>& moves);
    void deleteMessage(const std::string& entryId);
    MessageInfo setSeen(const std::string& entryId, bool seen);

    // Data kept beside the message ----------------------------------------
    std::string mileage(const std::string& entryId);
    void setMileage(const std::string& entryId, const std::string& mileage);
    // Mileage of every message of a folder that has one.
    std::unordered_map<std::string, std::string> mileages(const std::string& folderId);
    std::vector<UserProperty> userProperties(const std::string& entryId);
    std::optional<UserProperty> findUserProperty(const std::string& entryId,
                                                 const std::string& name);
    void setUserProperty(const std::string& entryId, const UserProperty& property);
    // Adds a property of a name the message does not have yet (letter case
    // ignored); false, and nothing written, when it has one.
    bool addUserProperty(const std::string& entryId, const UserProperty& property);

    // Gathers the database writes of this profile made while it lives (marks,
    // user properties) into one commit. Writes still fail one by one as
    // without it; what succeeded is committed by commit(), and undone when
    // the group ends without it. File changes (moves, deletes) are not undone
    // with it, so keep them out of a group. Other connections wait for the
    // commit to write, so keep a group short.
    class WriteGroup {
    public:
        explicit WriteGroup(Profile& profile);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;
        void commit();

    private:
        std::unique_ptr<Transaction> transaction_;
    };

private:
    friend class MessageBatch;
    struct NewMessageRow {
        std::string entryId, uniq, file;  // file: "new/<name>" or "cur/<name>"
    };
    // Records new messages of a folder in one transaction. `placeFiles` runs
    // inside it (other writers wait) and puts the files in place; the rows
    // are committed only when it returns.
    void recordNewMessages(const std::string& folderId, const std::vector<NewMessageRow>& rows,
                           const std::function<void()>& placeFiles);
    // What is wrong with the database (empty when nothing); `madeNow` for a
    // database file this opening created.
    std::string databaseDamage(bool madeNow);
    // Keeps the damaged database aside and lists every folder into a new one.
    void rebuildIndex(const std::string& reason);

    struct Impl;
    fs::path dir_;
    std::unique_ptr<Impl> impl_;
};

// Creates a profile with one store and the default folders ("받은 편지함",
// "보낸 편지함", "지운 편지함", "임시 보관함" and the contacts folder "연락처").
// Existing folders are kept.
void createDefaultProfile(const fs::path& dir, const std::string& storeName);

// Names of the default folders.
inline constexpr const char* kInboxName = "받은 편지함";
inline constexpr const char* kSentName = "보낸 편지함";
inline constexpr const char* kDeletedName = "지운 편지함";
inline constexpr const char* kDraftsName = "임시 보관함";
inline constexpr const char* kContactsName = "연락처";
inline constexpr const char* kDefaultStoreName = "개인 폴더";

// True for a name one directory can hold as a folder.
bool isValidFolderName(const std::string& name);

}  // namespace mailclient::store
