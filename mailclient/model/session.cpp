#include "mailclient/model/session.h"

#include "mailclient/model/contact_item.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/meeting_item.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/store/meeting_request.h"
#include "mailclient/model/store/store_error.h"

#include <algorithm>
#include <cerrno>

namespace mailclient::model {

namespace {
// More unmatched notices than this means some never came; forget them all
// (the worst that follows is one needless read of a folder).
constexpr std::size_t kMaxExpected = 100000;
}  // namespace

Session::Session(const std::filesystem::path& profileDir, std::shared_ptr<ModelServices> services)
    : services_(services ? std::move(services) : std::make_shared<ModelServices>()) {
    fromStore([&] { profile_ = std::make_unique<store::Profile>(profileDir); });
    // The model runs on the interface thread: a listing that must record a
    // change while another program writes gives up soon and is read again
    // later (the watch's retries; views keep what they showed).
    profile_->setListingWait(kListingWait);
    rescanTimer_.setSingleShot(true);
    // Deliveries come in bursts (a fetch of many mails); read the folder once.
    rescanTimer_.setInterval(30);
    connect(&rescanTimer_, &QTimer::timeout, this, &Session::flushPending);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        for (const std::string& id : failed_) pending_.insert(id);
        failed_.clear();
        flushPending();
    });
    connect(&watcher_, &DirectoryWatcher::entryChanged, this, &Session::onEntryChanged);
    connect(&watcher_, &DirectoryWatcher::eventsLost, this, [this] {
        expected_.clear();
        for (auto& [id, watch] : watches_) {
            touch(id);
            scheduleRescan(id);
        }
        for (auto& [id, watch] : folderWatches_) scheduleFolderCheck(id);
    });
}

Session::~Session() = default;

std::shared_ptr<NameSpace> Session::nameSpace() {
    if (auto existing = nameSpace_.lock()) return existing;
    auto created = std::make_shared<NameSpace>(shared_from_this());
    nameSpace_ = created;
    return created;
}

std::shared_ptr<MAPIFolder> Session::folderObject(const store::FolderInfo& info) {
    auto& slot = folders_[info.entryId];
    if (auto existing = slot.lock()) return existing;
    auto created = std::make_shared<MAPIFolder>(shared_from_this(), info.entryId);
    slot = created;
    return created;
}

std::shared_ptr<MAPIFolder> Session::folderById(const std::string& entryId) {
    auto info = fromStore([&] { return profile_->folder(entryId); });
    return folderObject(info);
}

bool Session::isContactFolder(const std::string& folderId) {
    // The messages asked about were just found in the folder's directory, so
    // its row alone tells the type.
    return profile_->folderItemType(folderId) == store::kContactItems;
}

std::shared_ptr<Item> Session::itemObject(const store::MessageInfo& info) {
    auto [it, added] = items_.try_emplace(info.entryId);
    if (auto existing = it->second.lock()) return existing;
    if (added && items_.size() >= 2 * itemsAfterPrune_) {
        // Slots of items nobody holds any more go now and then, so the map
        // stays as large as the items alive (plus what came since).
        std::erase_if(items_, [&](const auto& entry) {
            return entry.first != info.entryId && entry.second.expired();
        });
        itemsAfterPrune_ = std::max<std::size_t>(items_.size(), 1024);
        it = items_.find(info.entryId);
    }
    auto& slot = it->second;
    std::shared_ptr<Item> created;
    const bool contact = info.folderItemType ? *info.folderItemType == store::kContactItems
                                             : isContactFolder(info.folderId);
    if (contact) {
        created = std::make_shared<ContactItem>(shared_from_this(), info.entryId);
    } else {
        std::string headerBlock;
        std::shared_ptr<MailItem> mail =
            store::isMeetingRequest(info.path, headerBlock)
                ? std::make_shared<MeetingItem>(shared_from_this(), info.entryId)
                : std::make_shared<MailItem>(shared_from_this(), info.entryId);
        // A look-up that just timed the file lets the item take its header
        // from this reading instead of reading it again.
        if (info.modified != std::filesystem::file_time_type{} && !headerBlock.empty())
            mail->primeHeaderBlock(info.path, info.modified, std::move(headerBlock));
        created = std::move(mail);
    }
    slot = created;
    return created;
}

std::shared_ptr<Item> Session::liveItem(const std::string& entryId) const {
    auto it = items_.find(entryId);
    return it == items_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Item> Session::itemById(const std::string& entryId) {
    auto info = fromStore([&] { return profile_->message(entryId); });
    return itemObject(info);
}

uint64_t Session::generation(const std::string& folderId) {
    auto it = generations_.find(folderId);
    if (it == generations_.end()) it = generations_.emplace(folderId, nextGeneration_++).first;
    return it->second;
}

void Session::touch(const std::string& folderId) {
    generations_[folderId] = nextGeneration_++;
}

// Watching ---------------------------------------------------------------

void Session::watchItems(const std::shared_ptr<Items>& items) {
    const std::string& folderId = items->folderId();
    auto [it, added] = watches_.try_emplace(folderId);
    Watch& watch = it->second;
    watch.collections.push_back(items);
    if (!added) return;
    // Watched before it is read: what arrives after the reading is reported.
    watch.dir = profile_->folder(folderId).dir.string();
    watchItemDirs(folderId, watch);
    // What is there now is not new; only what appears from here on is.
    std::vector<store::MessageInfo> messages;
    try {
        messages = profile_->messages(folderId);
    } catch (const store::StoreError& e) {
        if (e.kind() != store::StoreErrorKind::Unreadable &&
            e.kind() != store::StoreErrorKind::Io) {
            forgetWatch(folderId);
            throw;
        }
        // The folder cannot be read now (no permission, no file descriptor
        // left), or its new mail not recorded (the disk full): the mail the
        // profile recorded in it is what is there, so that mail delivered
        // meanwhile is announced once a retry reads the folder.
        try {
            for (const store::MessageInfo& m : profile_->recordedMessages(folderId))
                watch.known.emplace(m.entryId, m.seen);
        } catch (const std::exception&) {
            forgetWatch(folderId);
            throw;
        }
        retryLater(folderId);
        recordingFailedFor(folderId, e);
        return;
    }
    for (const store::MessageInfo& m : messages) watch.known.emplace(m.entryId, m.seen);
    // The collection lists the folder from this reading (a big folder is
    // not read twice when it is opened).
    items->startListing(std::move(messages));
}

void Session::forgetWatch(const std::string& folderId) {
    busySince_.erase(folderId);
    auto it = watches_.find(folderId);
    if (it == watches_.end()) return;
    unwatchItemDirs(it->second);
    watches_.erase(it);
}

void Session::watchItemDirs(const std::string& folderId, Watch& watch) {
    for (const char* sub : {"/new", "/cur"}) {
        const std::string path = watch.dir + sub;
        watcher_.addPath(path);
        itemDirs_[path] = folderId;
    }
}

void Session::unwatchItemDirs(Watch& watch) {
    for (const char* sub : {"/new", "/cur"}) {
        const std::string path = watch.dir + sub;
        watcher_.removePath(path);
        itemDirs_.erase(path);
    }
}

void Session::watchFolders(const std::string& parentId, const std::shared_ptr<Folders>& folders) {
    auto [it, added] = folderWatches_.try_emplace(parentId);
    FolderWatch& watch = it->second;
    // Drop collections nobody holds any more.
    std::erase_if(watch.collections, [](const auto& weak) { return weak.expired(); });
    watch.collections.push_back(folders);
    if (!added) return;
    watch.children = childIds(parentId);
    auto info =
        parentId.empty() ? std::optional<store::FolderInfo>() : profile_->findFolder(parentId);
    watch.dir = info ? info->dir.string() : profile_->dir().string();
    watcher_.addPath(watch.dir);
    folderDirs_[watch.dir] = parentId;
}

std::set<std::string> Session::childIds(const std::string& parentId) {
    std::set<std::string> ids;
    auto list = parentId.empty() ? profile_->stores() : profile_->subFolders(parentId);
    for (const store::FolderInfo& f : list) ids.insert(f.entryId);
    return ids;
}

std::vector<std::shared_ptr<Items>> Session::liveCollections(const std::string& folderId) {
    std::vector<std::shared_ptr<Items>> live;
    auto it = watches_.find(folderId);
    if (it == watches_.end()) return live;
    for (auto& weak : it->second.collections)
        if (auto items = weak.lock()) live.push_back(items);
    return live;
}

// The model's own changes --------------------------------------------------

void Session::expectChange(const std::filesystem::path& file) {
    const std::string dir = file.parent_path().string();
    if (!watcher_.isWatched(dir)) return;
    if (expected_.size() >= kMaxExpected) expected_.clear();
    expected_.insert(dir + '/' + file.filename().string());
}

void Session::messageMoved(const store::MessageInfo& before, const store::MessageInfo& after) {
    if (before.folderId == after.folderId) return;
    expectChange(before.path);
    expectChange(after.path);
    if (auto it = watches_.find(before.folderId); it != watches_.end())
        it->second.known.erase(before.entryId);
    for (auto& items : liveCollections(before.folderId)) items->listRemoved(before.entryId);
    if (watches_.count(before.folderId))
        Q_EMIT folderContentsChanged(QString::fromStdString(before.folderId));
    auto to = watches_.find(after.folderId);
    if (to == watches_.end()) return;
    to->second.known[after.entryId] = after.seen;
    Q_EMIT folderContentsChanged(QString::fromStdString(after.folderId));
    for (auto& items : liveCollections(after.folderId)) items->listAppended(after);
    // Announced on the event loop, after the call returned, as the client does.
    movedIn_[after.folderId].push_back(after.entryId);
    if (!rescanTimer_.isActive()) rescanTimer_.start(0);
}

void Session::messageChanged(const store::MessageInfo& before, const store::MessageInfo& after) {
    if (before.path != after.path) {
        expectChange(before.path);
        expectChange(after.path);
    }
    auto it = watches_.find(after.folderId);
    if (it == watches_.end()) return;
    if (auto known = it->second.known.find(after.entryId); known != it->second.known.end())
        known->second = after.seen;
    for (auto& items : liveCollections(after.folderId)) items->listChanged(after);
}

void Session::messageDeleted(const store::MessageInfo& before) {
    expectChange(before.path);
    auto it = watches_.find(before.folderId);
    if (it == watches_.end()) return;
    it->second.known.erase(before.entryId);
    for (auto& items : liveCollections(before.folderId)) items->listRemoved(before.entryId);
    Q_EMIT folderContentsChanged(QString::fromStdString(before.folderId));
}

void Session::messageRewritten(const store::MessageInfo& info) {
    expectChange(info.path);
}

void Session::messageMoved(const std::string& entryId, const std::string& from,
                           const std::string& to) {
    if (from == to) return;
    touch(from);
    touch(to);
    if (auto it = watches_.find(from); it != watches_.end()) it->second.known.erase(entryId);
    if (watches_.count(to)) scheduleRescan(to);
}

void Session::folderAdded(const std::string& parentId) {
    Q_EMIT folderTreeChanged();
    auto it = folderWatches_.find(parentId);
    if (it == folderWatches_.end()) return;
    // The notice of the directory's change finds nothing more to report.
    try {
        it->second.children = childIds(parentId);
    } catch (const std::exception&) {
    }
}

void Session::folderRemoved(const std::string& parentId) {
    Q_EMIT folderTreeChanged();
    auto it = folderWatches_.find(parentId);
    if (it == folderWatches_.end()) return;
    // The notice of the directory's change finds nothing more to report.
    try {
        it->second.children = childIds(parentId);
    } catch (const std::exception&) {
    }
    raiseFolderRemove(parentId, 1);
}

void Session::folderMoved(const std::string& oldParentId, const std::string& newParentId) {
    folderRemoved(oldParentId);
    if (auto it = folderWatches_.find(newParentId); it != folderWatches_.end()) {
        try {
            it->second.children = childIds(newParentId);
        } catch (const std::exception&) {
        }
    }
    // Directories under the moved folder have new paths.
    for (auto& [id, watch] : watches_) {
        auto info = profile_->findFolder(id);
        if (!info || info->dir.string() == watch.dir) continue;
        unwatchItemDirs(watch);
        watch.dir = info->dir.string();
        watchItemDirs(id, watch);
    }
    for (auto& [id, watch] : folderWatches_) {
        if (id.empty()) continue;
        auto info = profile_->findFolder(id);
        if (!info || info->dir.string() == watch.dir) continue;
        watcher_.removePath(watch.dir);
        folderDirs_.erase(watch.dir);
        watch.dir = info->dir.string();
        watcher_.addPath(watch.dir);
        folderDirs_[watch.dir] = id;
    }
}

void Session::raiseFolderRemove(const std::string& parentId, int times) {
    auto it = folderWatches_.find(parentId);
    if (it == folderWatches_.end()) return;
    std::vector<std::shared_ptr<Folders>> live;
    for (auto& weak : it->second.collections)
        if (auto f = weak.lock()) live.push_back(f);
    // Raised after the call returns, on the event loop, as the client does.
    for (int i = 0; i < times; ++i)
        for (auto& f : live)
            QMetaObject::invokeMethod(
                f.get(), [f] { Q_EMIT f->FolderRemove(); }, Qt::QueuedConnection);
}

// Changes from outside -------------------------------------------------------

void Session::onEntryChanged(const std::string& dir, const std::string& name, bool directory) {
    if (!name.empty()) {
        auto own = expected_.find(dir + '/' + name);
        if (own != expected_.end()) {
            expected_.erase(own);
            return;
        }
    }
    if (auto it = itemDirs_.find(dir); it != itemDirs_.end()) scheduleRescan(it->second);
    // Only directories are folders: the files beside them (the profile's
    // database and its journal in the profile's own directory) change
    // with every write and are no concern of the tree.
    if (!directory) return;
    if (auto it = folderDirs_.find(dir); it != folderDirs_.end()) scheduleFolderCheck(it->second);
}

void Session::rescanWatchedFolders() {
    for (auto& [id, watch] : watches_) pending_.insert(id);
    rescanTimer_.start(0);
}

void Session::scheduleRescan(const std::string& folderId) {
    pending_.insert(folderId);
    if (!rescanTimer_.isActive()) rescanTimer_.start();
}

void Session::scheduleFolderCheck(const std::string& parentId) {
    pendingFolderChecks_.insert(parentId);
    if (!rescanTimer_.isActive()) rescanTimer_.start();
}

void Session::flushPending() {
    auto movedIn = std::move(movedIn_);
    movedIn_.clear();
    auto folders = std::move(pending_);
    pending_.clear();
    auto parents = std::move(pendingFolderChecks_);
    pendingFolderChecks_.clear();
    for (const auto& [id, entryIds] : movedIn) announceMovedIn(id, entryIds);
    for (const std::string& id : folders) rescan(id);
    for (const std::string& id : parents) checkFolders(id);
}

void Session::announceMovedIn(const std::string& folderId,
                              const std::vector<std::string>& entryIds) {
    auto live = liveCollections(folderId);
    if (live.empty()) return;
    for (const std::string& id : entryIds) {
        std::optional<store::MessageInfo> info;
        try {
            info = profile_->findMessage(id);
        } catch (const std::exception&) {
            // Not readable now: the folder's reading announces it once it is.
            if (auto watch = watches_.find(folderId); watch != watches_.end())
                watch->second.known.erase(id);
            retryLater(folderId);
            continue;
        }
        // Moved on or deleted since: it is not in this folder any more.
        if (!info || info->folderId != folderId) continue;
        std::shared_ptr<Item> item = itemObject(*info);
        for (auto& items : live)
            if (items->accepts(*info)) Q_EMIT items->ItemAdd(item);
    }
}

void Session::rescan(const std::string& folderId) {
    auto it = watches_.find(folderId);
    if (it == watches_.end()) return;
    Watch& watch = it->second;
    auto live = liveCollections(folderId);
    if (live.empty()) {
        unwatchItemDirs(watch);
        watches_.erase(it);
        recordingRestoredFor(folderId);
        return;
    }
    std::vector<store::MessageInfo> messages;
    try {
        messages = profile_->messages(folderId);
    } catch (const store::StoreError& e) {
        // A folder that went away leaves its collections silent; any other
        // failure would leave new mail unannounced until the next change.
        if (e.kind() == store::StoreErrorKind::NotFound) {
            recordingRestoredFor(folderId);
            return;
        }
        retryLater(folderId);
        recordingFailedFor(folderId, e);
        return;
    } catch (const std::exception& e) {
        retryLater(folderId);
        recordingFailedFor(folderId, 0, e.what());
        return;
    }
    retryDelayMs_ = kFirstRetryMs;
    // A folder read again after a failure may show mail its views missed.
    bool changed = unrecorded_.count(folderId) > 0 || busySince_.count(folderId) > 0;
    recordingRestoredFor(folderId);
    std::unordered_set<std::string> present;
    std::vector<store::MessageInfo> added;
    for (const store::MessageInfo& m : messages) {
        present.insert(m.entryId);
        auto [known, isNew] = watch.known.emplace(m.entryId, m.seen);
        if (isNew) {
            added.push_back(m);
            changed = true;
        } else if (known->second != m.seen) {
            known->second = m.seen;
            changed = true;
        }
    }
    // Forget what left, so that a message moved back is announced again.
    changed |=
        std::erase_if(watch.known, [&](const auto& k) { return !present.count(k.first); }) > 0;
    if (changed) {
        touch(folderId);
        Q_EMIT folderContentsChanged(QString::fromStdString(folderId));
    }
    for (const store::MessageInfo& m : added) {
        std::shared_ptr<Item> item = itemObject(m);
        for (auto& items : live)
            if (items->accepts(m)) Q_EMIT items->ItemAdd(item);
    }
}

void Session::retryLater(const std::string& folderId) {
    failed_.insert(folderId);
    if (retryTimer_.isActive()) return;
    retryTimer_.start(retryDelayMs_);
    retryDelayMs_ = std::min(2 * retryDelayMs_, kLongestRetryMs);
}

void Session::recordingFailedFor(const std::string& folderId, int errorNumber, const char* detail,
                                 bool folderUnreadable) {
    if (errorNumber == EBUSY) {
        // Another program writing usually lets go in moments (the profile
        // tool commits what it imported): told only when it lasts as long
        // as a listing used to wait.
        const auto now = std::chrono::steady_clock::now();
        if (now - busySince_.try_emplace(folderId, now).first->second < kBusyUntold) return;
    }
    if (!unrecorded_.insert(folderId).second) return;
    Q_EMIT recordingFailed(QString::fromStdString(folderId), errorNumber, QString::fromUtf8(detail),
                           folderUnreadable);
}

void Session::recordingFailedFor(const std::string& folderId, const store::StoreError& error) {
    recordingFailedFor(folderId, error.errorNumber(), error.what(),
                       error.kind() == store::StoreErrorKind::Unreadable);
}

void Session::recordingRestoredFor(const std::string& folderId) {
    busySince_.erase(folderId);
    if (unrecorded_.erase(folderId) > 0) Q_EMIT recordingRestored(QString::fromStdString(folderId));
}

void Session::checkFolders(const std::string& parentId) {
    auto it = folderWatches_.find(parentId);
    if (it == folderWatches_.end()) return;
    std::erase_if(it->second.collections, [](const auto& weak) { return weak.expired(); });
    if (it->second.collections.empty()) {
        // Nobody listens any more: stop watching the directory.
        watcher_.removePath(it->second.dir);
        folderDirs_.erase(it->second.dir);
        folderWatches_.erase(it);
        return;
    }
    std::set<std::string> now;
    try {
        now = childIds(parentId);
    } catch (const std::exception&) {
        return;  // the parent itself went; its own parent reports that
    }
    int gone = 0;
    for (const std::string& id : it->second.children) gone += now.count(id) ? 0 : 1;
    const bool changed = now != it->second.children;
    it->second.children = std::move(now);
    if (gone > 0) raiseFolderRemove(parentId, gone);
    if (changed) Q_EMIT folderTreeChanged();
}

}  // namespace mailclient::model
