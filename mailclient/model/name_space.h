// The "MAPI" name space: the stores' top folders, default folders, look-ups
// by EntryID and the folder picker.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <memory>

namespace mailclient::model {

class Folders;
class Item;
class MAPIFolder;
class Session;

// Default folders by their number.
enum DefaultFolder : int {
    olFolderDeletedItems = 3,
    olFolderOutbox = 4,
    olFolderSentMail = 5,
    olFolderInbox = 6,
    olFolderContacts = 10,
    olFolderDrafts = 16,
};

class NameSpace : public ModelObject, public std::enable_shared_from_this<NameSpace> {
    Q_OBJECT
public:
    explicit NameSpace(std::shared_ptr<Session> session);
    int Class() const override { return olNamespace; }
    QString Type() const { return QStringLiteral("MAPI"); }

    // One top folder per store.
    std::shared_ptr<model::Folders> Folders();
    // A default folder of the first store; error for an unknown number or a
    // store without that folder.
    std::shared_ptr<MAPIFolder> GetDefaultFolder(int folderType);
    std::shared_ptr<MAPIFolder> GetFolderFromID(const QString& entryId,
                                                const QString& storeId = {});
    std::shared_ptr<Item> GetItemFromID(const QString& entryId, const QString& storeId = {});
    // Nothing when the user cancelled.
    std::shared_ptr<MAPIFolder> PickFolder();
    void Logon() {}
    void Logoff() {}

    Session& session() { return *session_; }

private:
    std::shared_ptr<Session> session_;
};

}  // namespace mailclient::model
