// The sub-folders of a folder (or the top folders of the name space).
#pragma once

#include "mailclient/model/event_binding.h"
#include "mailclient/model/model_object.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace mailclient::model {

class MAPIFolder;
class Session;

class Folders : public ModelObject, public std::enable_shared_from_this<Folders> {
    Q_OBJECT
public:
    // `parentId` "" is the name space's list of stores.
    Folders(std::shared_ptr<Session> session, std::string parentId);
    int Class() const override { return 15; }

    int Count();
    std::shared_ptr<MAPIFolder> Item(int index);  // 1-based
    std::shared_ptr<MAPIFolder> Item(const QString& name);
    // `type` is a default-folder number (6 mail, 10 contacts, ...); -1 keeps
    // the parent's item type.
    std::shared_ptr<MAPIFolder> Add(const QString& name, int type = -1);
    void Remove(int index);

    // Binds the handler to FolderRemove until the binding ends (see EventBinding).
    EventBinding BindFolderRemove(std::function<void()> handler, QObject* context = nullptr);

    const std::string& parentId() const { return parentId_; }

Q_SIGNALS:
    // A folder was removed from this collection (deleted or moved away).
    void FolderRemove();
    void FolderAdd(std::shared_ptr<mailclient::model::MAPIFolder> folder);

private:
    std::shared_ptr<Session> session_;
    std::string parentId_;
};

}  // namespace mailclient::model
