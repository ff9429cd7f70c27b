#include "mailclient/model/session.h"

#include "mailclient/model/contact_item.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/name_space.h"

namespace mailclient::model {

Session::Session(const std::filesystem::path& profileDir, std::shared_ptr<ModelServices> services)
    : services_(services ? std::move(services) : std::make_shared<ModelServices>()) {
    fromStore([&] { profile_ = std::make_unique<store::Profile>(profileDir); });
    rescanTimer_.setSingleShot(true);
    // Deliveries come in bursts (a fetch of many mails); read the folder once.
    rescanTimer_.setInterval(30);
    connect(&rescanTimer_, &QTimer::timeout, this, [this] {
        auto folders = std::move(pending_);
        pending_.clear();
        for (const std::string& id : folders) rescan(id);
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &Session::onDirectoryChanged);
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
    auto info = profile_->findFolder(folderId);
    return info && info->itemType == store::kContactItems;
}

std::shared_ptr<Item> Session::itemObject(const store::MessageInfo& info) {
    auto& slot = items_[info.entryId];
    if (auto existing = slot.lock()) return existing;
    std::shared_ptr<Item> created;
    if (isContactFolder(info.folderId))
        created = std::make_shared<ContactItem>(shared_from_this(), info.entryId);
    else
        created = std::make_shared<MailItem>(shared_from_this(), info.entryId);
    slot = created;
    return created;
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

void Session::watchItems(const std::shared_ptr<Items>& items) {
    const std::string& folderId = items->folderId();
    auto [it, added] = watches_.try_emplace(folderId);
    Watch& watch = it->second;
    watch.collections.push_back(items);
    if (!added) return;
    // What is there now is not new; only what appears from here on is.
    for (const store::MessageInfo& m : profile_->messages(folderId)) watch.known.insert(m.entryId);
    auto info = profile_->folder(folderId);
    watch.dir = QString::fromStdString(info.dir.string());
    watcher_.addPath(watch.dir + QStringLiteral("/new"));
    watcher_.addPath(watch.dir + QStringLiteral("/cur"));
}

void Session::watchFolders(const std::string& parentId, const std::shared_ptr<Folders>& folders) {
    folderWatches_[parentId].push_back(folders);
}

void Session::messageMoved(const std::string& entryId, const std::string& from,
                           const std::string& to) {
    touch(from);
    touch(to);
    if (auto it = watches_.find(from); it != watches_.end()) it->second.known.erase(entryId);
    if (watches_.count(to)) scheduleRescan(to);
}

void Session::folderRemoved(const std::string& parentId) {
    auto it = folderWatches_.find(parentId);
    if (it == folderWatches_.end()) return;
    std::vector<std::shared_ptr<Folders>> live;
    for (auto& weak : it->second)
        if (auto f = weak.lock()) live.push_back(f);
    // Raised after the call returns, on the event loop, as the client does.
    for (auto& f : live)
        QMetaObject::invokeMethod(
            f.get(), [f] { Q_EMIT f->FolderRemove(); }, Qt::QueuedConnection);
}

void Session::rescanWatchedFolders() {
    for (auto& [id, watch] : watches_) pending_.insert(id);
    rescanTimer_.start(0);
}

void Session::scheduleRescan(const std::string& folderId) {
    pending_.insert(folderId);
    if (!rescanTimer_.isActive()) rescanTimer_.start();
}

void Session::onDirectoryChanged(const QString& path) {
    for (auto& [id, watch] : watches_) {
        if (path == watch.dir + QStringLiteral("/new") ||
            path == watch.dir + QStringLiteral("/cur")) {
            touch(id);
            scheduleRescan(id);
        }
    }
}

void Session::rescan(const std::string& folderId) {
    auto it = watches_.find(folderId);
    if (it == watches_.end()) return;
    Watch& watch = it->second;
    std::vector<std::shared_ptr<Items>> live;
    for (auto& weak : watch.collections)
        if (auto items = weak.lock()) live.push_back(items);
    if (live.empty()) {
        watcher_.removePath(watch.dir + QStringLiteral("/new"));
        watcher_.removePath(watch.dir + QStringLiteral("/cur"));
        watches_.erase(it);
        return;
    }
    std::vector<store::MessageInfo> messages;
    try {
        messages = profile_->messages(folderId);
    } catch (const std::exception&) {
        return;  // the folder went away; its collections stay silent
    }
    std::set<std::string> present;
    std::vector<store::MessageInfo> added;
    for (const store::MessageInfo& m : messages) {
        present.insert(m.entryId);
        if (watch.known.insert(m.entryId).second) added.push_back(m);
    }
    // Forget what left, so that a message moved back is announced again.
    for (auto k = watch.known.begin(); k != watch.known.end();)
        k = present.count(*k) ? std::next(k) : watch.known.erase(k);
    if (!added.empty()) touch(folderId);
    for (const store::MessageInfo& m : added) {
        std::shared_ptr<Item> item = itemObject(m);
        for (auto& items : live)
            if (items->accepts(m)) Q_EMIT items->ItemAdd(item);
    }
}

}  // namespace mailclient::model
