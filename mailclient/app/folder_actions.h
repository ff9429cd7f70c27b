// Deleting and moving folders from an explorer's folder tree. A folder is
// deleted as the client does it: moved into Deleted Items, or removed for
// good when it is already there. The store's top folders and the default
// folders stay. The destination of a move is asked through the name space's
// folder picker, so a test scripts it like every other pick.
#pragma once

#include <QObject>
#include <memory>

class QAction;
class QWidget;

namespace mailclient::model {
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class FolderTree;

class FolderActions : public QObject {
    Q_OBJECT
public:
    FolderActions(std::shared_ptr<model::NameSpace> nameSpace, FolderTree* tree, QWidget* window);

    QAction* deleteAction() const { return delete_; }
    QAction* moveAction() const { return move_; }

    // True for a folder the user may delete or move.
    bool canChange(const std::shared_ptr<model::MAPIFolder>& folder) const;
    // Each asks what it must (a message box, the folder picker) and reports
    // failures in a message box; true when the folder was deleted or moved.
    bool deleteFolder(const std::shared_ptr<model::MAPIFolder>& folder);
    bool moveFolder(const std::shared_ptr<model::MAPIFolder>& folder);

Q_SIGNALS:
    // The tree changed; `current` is the folder to show now.
    void foldersChanged(std::shared_ptr<mailclient::model::MAPIFolder> current);

private:
    void updateActions();
    bool isUnderDeletedItems(const std::shared_ptr<model::MAPIFolder>& folder) const;
    void showError(const QString& what, const std::exception& e);

    std::shared_ptr<model::NameSpace> nameSpace_;
    FolderTree* tree_;
    QWidget* window_;
    QAction* delete_;
    QAction* move_;
};

}  // namespace mailclient::app
