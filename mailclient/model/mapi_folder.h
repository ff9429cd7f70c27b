// A folder of a store (or a store's top folder).
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <memory>
#include <string>

namespace mailclient::model {

class Folders;
class Items;
class Session;

class MAPIFolder : public ModelObject, public std::enable_shared_from_this<MAPIFolder> {
    Q_OBJECT
public:
    MAPIFolder(std::shared_ptr<Session> session, std::string entryId);
    int Class() const override { return olFolder; }

    QString Name() const;
    QString EntryID() const { return QString::fromStdString(entryId_); }
    QString StoreID() const;
    // The parent folder, or the name space for a store's top folder.
    std::shared_ptr<ModelObject> Parent() const;
    // 0 mail, 2 contacts, ...
    int DefaultItemType() const;
    // "\\Store\Folder\Sub", as the client shows it.
    QString FolderPath() const;
    std::shared_ptr<model::Folders> Folders();
    std::shared_ptr<model::Items> Items();
    // Moves the folder (with everything in it) under another folder.
    void MoveTo(const std::shared_ptr<MAPIFolder>& destination);
    // Deletes the folder, its sub-folders and their mail.
    void Delete();

    const std::string& entryId() const { return entryId_; }
    Session& session() const { return *session_; }

private:
    std::shared_ptr<Session> session_;
    std::string entryId_;
    std::weak_ptr<model::Items> items_;
    std::weak_ptr<model::Folders> folders_;
};

}  // namespace mailclient::model
