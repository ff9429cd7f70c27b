// Keeps an item collection of every mail folder, so that the model watches
// them all and raises ItemAdd for mail delivered from outside; tells the
// program which folder got what. Keeps the folder collection of every folder
// (and the list of stores) too, so that the model watches the whole tree for
// folders made, removed, renamed or moved by anyone (Session's
// folderTreeChanged).
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace mailclient::model {
class Folders;
class Item;
class Items;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class MailWatch : public QObject {
    Q_OBJECT
public:
    explicit MailWatch(std::shared_ptr<model::NameSpace> nameSpace, QObject* parent = nullptr);
    // (Re)binds every mail folder of every store.
    void watchAll();
    void clear();
    int folderCount() const { return int(watched_.size()); }

Q_SIGNALS:
    void mailArrived(std::shared_ptr<mailclient::model::MAPIFolder> folder,
                     std::shared_ptr<mailclient::model::Item> item);

private:
    void watchTree(const std::shared_ptr<model::MAPIFolder>& folder, int depth);

    std::shared_ptr<model::NameSpace> nameSpace_;
    std::vector<std::shared_ptr<model::Items>> watched_;
    std::vector<std::shared_ptr<model::Folders>> folderLists_;
};

}  // namespace mailclient::app
