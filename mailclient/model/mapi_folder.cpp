/*
 * Wraps one folder of the profile by its entry id and looks every property up afresh through
 * session_->profile().folder, inside fromStore so store failures reach the caller as vb::Error.
 * StoreID and FolderPath walk up through parentId until an empty one marks a store's top folder.
 * Folders and Items are held only weakly: the same collection comes back while someone still holds
 * it, and otherwise a new one is made and registered with the session for change notices. MoveTo
 * and Delete change the profile first, then tell the session which parent folders changed.
 */
#include "mailclient/model/mapi_folder.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/items.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"

namespace mailclient::model {

MAPIFolder::MAPIFolder(std::shared_ptr<Session> session, std::string entryId)
    : session_(std::move(session)), entryId_(std::move(entryId)) {}

QString MAPIFolder::Name() const {
    return QString::fromStdString(
        fromStore([&] { return session_->profile().folder(entryId_); }).name);
}

QString MAPIFolder::StoreID() const {
    std::string id = entryId_;
    for (;;) {
        auto info = fromStore([&] { return session_->profile().folder(id); });
        // A top folder's own entry id serves as the store id, so a top folder returns its own id.
        if (info.parentId.empty()) return QString::fromStdString(info.entryId);
        id = info.parentId;
    }
}

std::shared_ptr<ModelObject> MAPIFolder::Parent() const {
    auto info = fromStore([&] { return session_->profile().folder(entryId_); });
    if (info.parentId.empty()) return session_->nameSpace();
    return session_->folderById(info.parentId);
}

int MAPIFolder::DefaultItemType() const {
    return fromStore([&] { return session_->profile().folder(entryId_); }).itemType;
}

QString MAPIFolder::FolderPath() const {
    QString path;
    std::string id = entryId_;
    for (;;) {
        auto info = fromStore([&] { return session_->profile().folder(id); });
        // Each step prepends one level: for Store > Inbox the loop builds "\Store\Inbox", and the
        // return adds one more backslash, giving "\\Store\Inbox".
        path.prepend(QStringLiteral("\\") + QString::fromStdString(info.name));
        if (info.parentId.empty()) break;
        id = info.parentId;
    }
    return QStringLiteral("\\") + path;
}

std::shared_ptr<model::Folders> MAPIFolder::Folders() {
    if (auto existing = folders_.lock()) return existing;
    // The result is unused; the lookup makes a folder that no longer exists raise kNotFound before
    // any collection is made.
    fromStore([&] { session_->profile().folder(entryId_); });
    auto folders = std::make_shared<model::Folders>(session_, entryId_);
    session_->watchFolders(entryId_, folders);
    folders_ = folders;
    return folders;
}

std::shared_ptr<model::Items> MAPIFolder::Items() {
    if (auto existing = items_.lock()) return existing;
    fromStore([&] { session_->profile().folder(entryId_); });
    // shared_from_this needs this folder to be owned by a std::shared_ptr already.
    auto items = std::make_shared<model::Items>(session_, shared_from_this());
    // items_ is set only after watchItems succeeds, so a failed registration leaves no cached
    // collection behind.
    fromStore([&] { session_->watchItems(items); });
    items_ = items;
    return items;
}

void MAPIFolder::MoveTo(const std::shared_ptr<MAPIFolder>& destination) {
    if (!destination) raise(vb::kInvalidProcedureCall, QStringLiteral("옮길 폴더가 없습니다."));
    auto before = fromStore([&] { return session_->profile().folder(entryId_); });
    // Moving onto the current parent changes nothing, so it skips both the store call and the
    // notice.
    if (before.parentId == destination->entryId_) return;  // already there
    fromStore([&] { session_->profile().moveFolder(entryId_, destination->entryId_); });
    session_->folderMoved(before.parentId, destination->entryId_);
}

void MAPIFolder::Delete() {
    // The parent is read before removal, because the folder can no longer be looked up afterwards.
    auto info = fromStore([&] { return session_->profile().folder(entryId_); });
    fromStore([&] { session_->profile().removeFolder(entryId_); });
    session_->folderRemoved(info.parentId);
}

}  // namespace mailclient::model
