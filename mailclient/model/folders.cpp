#include "mailclient/model/folders.h"

#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

namespace mailclient::model {
namespace {

std::vector<store::FolderInfo> list(Session& session, const std::string& parentId) {
    return fromStore([&] {
        return parentId.empty() ? session.profile().stores()
                                : session.profile().subFolders(parentId);
    });
}

// Item type of a folder made with a default-folder number.
int itemTypeFor(int folderType, int parentType) {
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
    for (const store::FolderInfo& f : folders)
        if (f.name == wanted) return session_->folderObject(f);
    for (const store::FolderInfo& f : folders)
        if (QString::fromStdString(f.name).compare(name, Qt::CaseInsensitive) == 0)
            return session_->folderObject(f);
    raise(kNotFound, QStringLiteral("The folder \"%1\" could not be found.").arg(name));
}

std::shared_ptr<MAPIFolder> Folders::Add(const QString& name, int type) {
    std::string folderName = name.toStdString();
    store::FolderInfo info;
    if (parentId_.empty()) {
        info = fromStore([&] { return session_->profile().createStore(folderName); });
    } else {
        int parentType = fromStore([&] { return session_->profile().folder(parentId_); }).itemType;
        info = fromStore([&] {
            return session_->profile().createFolder(parentId_, folderName,
                                                    itemTypeFor(type, parentType));
        });
    }
    auto folder = session_->folderObject(info);
    Q_EMIT FolderAdd(folder);
    return folder;
}

void Folders::Remove(int index) {
    if (parentId_.empty())
        raise(kOperationFailed, QStringLiteral("A store can't be removed here."));
    Item(index)->Delete();
}

}  // namespace mailclient::model
