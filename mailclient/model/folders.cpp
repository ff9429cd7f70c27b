/*
 * Lists and changes the children of one folder, or the stores themselves when the parent id is
 * empty. Every call reads the list afresh from the session's profile, so positions and counts
 * follow the store rather than a kept copy. Item by index or by name and Add turn store records
 * into folder objects through the session. Add tells the session about the new child before
 * raising FolderAdd. The binding returned by BindFolderRemove holds this collection through
 * shared_from_this, so the collection must be owned by a shared_ptr.
 */
#include "mailclient/model/folders.h"

#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

namespace mailclient::model {
namespace {

// An empty parent id asks for the stores, anything else for that folder's sub-folders; the store's
// failures come back as the model's errors through fromStore.
std::vector<store::FolderInfo> list(Session& session, const std::string& parentId) {
    return fromStore([&] {
        return parentId.empty() ? session.profile().stores()
                                : session.profile().subFolders(parentId);
    });
}

// Item type of a folder made with a default-folder number.
int itemTypeFor(int folderType, int parentType) {
    // -1 inherits the parent's item type, and any number not listed here, such as 6, falls through
    // to mail items.
    switch (folderType) {
        case -1:
            return parentType;
        case 9:
            return store::kAppointmentItems;
        case 10:
            return store::kContactItems;
        case 13:
            return store::kTaskItems;
        case 11:
            return 4;  // journal
        case 12:
            return 5;  // notes
        default:
            return store::kMailItems;
    }
}

}  // namespace

Folders::Folders(std::shared_ptr<Session> session, std::string parentId)
    : session_(std::move(session)), parentId_(std::move(parentId)) {}

int Folders::Count() {
    return int(list(*session_, parentId_).size());
}

std::shared_ptr<MAPIFolder> Folders::Item(int index) {
    auto folders = list(*session_, parentId_);
    if (index < 1 || index > int(folders.size())) raiseOutOfBounds(index, int(folders.size()));
    return session_->folderObject(folders[std::size_t(index - 1)]);
}

std::shared_ptr<MAPIFolder> Folders::Item(const QString& name) {
    auto folders = list(*session_, parentId_);
    std::string wanted = name.toStdString();
    // The exact pass runs over the whole list before the case-insensitive one. So with "inbox"
    // listed before "Inbox", asking for "Inbox" returns the second entry, not the first.
    for (const store::FolderInfo& f : folders)
        if (f.name == wanted) return session_->folderObject(f);
    for (const store::FolderInfo& f : folders)
        if (QString::fromStdString(f.name).compare(name, Qt::CaseInsensitive) == 0)
            return session_->folderObject(f);
    raise(kNotFound, QStringLiteral("\"%1\" 폴더를 찾을 수 없습니다.").arg(name));
}

std::shared_ptr<MAPIFolder> Folders::Add(const QString& name, int type) {
    std::string folderName = name.toStdString();
    store::FolderInfo info;
    if (parentId_.empty()) {
        info = fromStore([&] { return session_->profile().createStore(folderName); });
    } else {
        // The parent's record is read before creating the folder because a type of -1 takes the
        // parent's item type.
        int parentType = fromStore([&] { return session_->profile().folder(parentId_); }).itemType;
        info = fromStore([&] {
            return session_->profile().createFolder(parentId_, folderName,
                                                    itemTypeFor(type, parentType));
        });
    }
    auto folder = session_->folderObject(info);
    session_->folderAdded(parentId_);
    Q_EMIT FolderAdd(folder);
    return folder;
}

void Folders::Remove(int index) {
    if (parentId_.empty())
        raise(kOperationFailed, QStringLiteral("메시지 저장소는 여기에서 삭제할 수 없습니다."));
    Item(index)->Delete();
}

EventBinding Folders::BindFolderRemove(std::function<void()> handler, QObject* context) {
    auto connection =
        connect(this, &Folders::FolderRemove, context ? context : this, std::move(handler));
    return EventBinding(shared_from_this(), std::move(connection));
}

}  // namespace mailclient::model
