// The folder tree of an explorer window (and of the folder picker): every
// store and its folders, with the number of unread mails beside the name.
#pragma once

#include <QTreeWidget>
#include <memory>

namespace mailclient::model {
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderTree(std::shared_ptr<model::NameSpace> nameSpace, QWidget* parent = nullptr);

    // Re-reads folders and counts; keeps the current folder selected.
    void reload();
    void refreshCounts();
    void select(const std::shared_ptr<model::MAPIFolder>& folder);
    std::shared_ptr<model::MAPIFolder> currentFolder() const;

    // Wide enough for every folder's name and count whole, high enough for a
    // few rows: a window made as small as it goes keeps its folders readable.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void folderChosen(std::shared_ptr<mailclient::model::MAPIFolder> folder);

private:
    void addChildren(QTreeWidgetItem* parent, const std::shared_ptr<model::MAPIFolder>& folder,
                     int depth);
    void label(QTreeWidgetItem* item);
    std::shared_ptr<model::MAPIFolder> folderOf(const QTreeWidgetItem* item) const;

    std::shared_ptr<model::NameSpace> nameSpace_;
};

}  // namespace mailclient::app
