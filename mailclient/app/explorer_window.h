// An explorer window: folder tree, message list, preview, the add-ins'
// command bars as toolbars, a menu and a status line. It drives its model
// explorer: folder switches, the selection, activation and closing.
#pragma once

#include <QMainWindow>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mailclient::model {
class Explorer;
class Item;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class CommandBarToolbars;
class FolderActions;
class FolderTree;
class MessageList;
class MessagePreview;

class ExplorerWindow : public QMainWindow {
    Q_OBJECT
public:
    ExplorerWindow(std::shared_ptr<model::Explorer> explorer,
                   std::shared_ptr<model::NameSpace> nameSpace, QWidget* parent = nullptr);
    ~ExplorerWindow() override;

    std::shared_ptr<model::Explorer> explorer() const { return explorer_; }
    FolderTree* folderTree() const { return folderTree_; }
    MessageList* messageList() const { return messageList_; }
    MessagePreview* preview() const { return preview_; }
    CommandBarToolbars* toolbars() const { return toolbars_; }
    QAction* newWindowAction() const { return newWindowAction_; }
    FolderActions* folderActions() const { return folderActions_; }

    // The status line shows `text` on one line, shortened with "…" to the
    // bar's width; when shortened, the bar's tool tip holds the whole text.
    void showStatus(const QString& text);
    // Mail appeared in or left the folder. The list and the counts follow a
    // moment later, once for a burst (a batch run moving mail announces each one).
    void folderChanged(const std::string& folderId);
    // Folders were deleted or moved: the tree is read again; when the shown
    // folder is gone, `fallback` is shown.
    void reloadFolders(const std::shared_ptr<model::MAPIFolder>& fallback = nullptr);

Q_SIGNALS:
    void newWindowRequested(std::shared_ptr<mailclient::model::MAPIFolder> folder);
    void quitRequested();
    void windowClosed(mailclient::app::ExplorerWindow* window);
    void windowActivated(mailclient::app::ExplorerWindow* window);
    void foldersChanged(std::shared_ptr<mailclient::model::MAPIFolder> fallback);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void switchFolder(const std::shared_ptr<model::MAPIFolder>& folder);
    void selectionChanged(const std::vector<std::shared_ptr<model::Item>>& items);
    void updateTitle();
    void fitStatus();  // the status text to the bar's width, again after each resize

    std::shared_ptr<model::Explorer> explorer_;
    std::shared_ptr<model::NameSpace> nameSpace_;
    FolderTree* folderTree_;
    MessageList* messageList_;
    MessagePreview* preview_;
    CommandBarToolbars* toolbars_;
    FolderActions* folderActions_;
    QAction* newWindowAction_;
    QString status_;
    bool closing_ = false;
    std::set<std::string> changedFolders_;
    bool refreshQueued_ = false;
};

}  // namespace mailclient::app
