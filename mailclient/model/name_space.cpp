/*
 * Entry point of the object model for a session. It lists the stores' top folders and finds
 * default folders by name in the first store. It hands look-ups by entry id to the session and
 * picks folders through a script when one is current, otherwise through the program's services.
 */
#include "mailclient/model/name_space.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "mailclient/model/session.h"

#include <vector>

namespace mailclient::model {

NameSpace::NameSpace(std::shared_ptr<Session> session) : session_(std::move(session)) {}

std::shared_ptr<model::Folders> NameSpace::Folders() {
    // An empty parent id stands for the list of store top folders; unlike MAPIFolder::Folders,
    // each call makes and registers a new collection.
    auto folders = std::make_shared<model::Folders>(session_, std::string());
    session_->watchFolders("", folders);
    return folders;
}

std::shared_ptr<MAPIFolder> NameSpace::GetDefaultFolder(int folderType) {
    std::vector<std::string> names;
    // Each type lists candidate names, tried in order, the store's own constant first. Any other
    // number, olFolderOutbox included, raises kInvalidProcedureCall.
    switch (folderType) {
        case olFolderDeletedItems:
            names = {store::kDeletedName, "Trash", "Deleted Items"};
            break;
        case olFolderSentMail:
            names = {store::kSentName, "Sent", "Sent Items"};
            break;
        case olFolderInbox:
            names = {store::kInboxName, "INBOX", "Inbox"};
            break;
        case olFolderContacts:
            names = {store::kContactsName, "Contacts"};
            break;
        case olFolderDrafts:
            names = {store::kDraftsName, "Drafts"};
            break;
        default:
            raise(vb::kInvalidProcedureCall,
                  QStringLiteral("기본 폴더 종류 %1은(는) 없습니다.").arg(folderType));
    }
    auto stores = fromStore([&] { return session_->profile().stores(); });
    if (stores.empty()) raise(kNotFound, QStringLiteral("프로필에 메시지 저장소가 없습니다."));
    // Only the direct sub-folders of the first store are searched; deeper folders and other stores
    // are not.
    auto children = fromStore([&] { return session_->profile().subFolders(stores[0].entryId); });
    // Names form the outer loop, so name order wins over folder order: a store with both a "Trash"
    // folder and one named store::kDeletedName yields the latter.
    for (const std::string& name : names)
        for (const store::FolderInfo& f : children)
            if (f.name == name) return session_->folderObject(f);
    raise(kNotFound, QStringLiteral("기본 폴더 %1이(가) 없습니다.").arg(folderType));
}

// The store id is ignored; the session resolves the entry id alone.
std::shared_ptr<MAPIFolder> NameSpace::GetFolderFromID(const QString& entryId, const QString&) {
    return session_->folderById(entryId.toStdString());
}

std::shared_ptr<Item> NameSpace::GetItemFromID(const QString& entryId, const QString&) {
    return session_->itemById(entryId.toStdString());
}

std::shared_ptr<MAPIFolder> NameSpace::PickFolder() {
    // A current script takes precedence over the program's picker.
    if (auto* script = ScriptedFolderPicker::current()) return script->pick(*this);
    return session_->services().pickFolder(*this);
}

}  // namespace mailclient::model
