// The message list of an explorer window: read state, sender, subject and
// received time of every item of the current folder, sortable by any column.
#pragma once

#include <QTreeWidget>
#include <memory>
#include <vector>

namespace mailclient::model {
class Item;
class Items;
class MAPIFolder;
}  // namespace mailclient::model

namespace mailclient::app {

class MessageList : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { ReadColumn, SenderColumn, SubjectColumn, ReceivedColumn, ColumnCount };
    explicit MessageList(QWidget* parent = nullptr);

    void showFolder(const std::shared_ptr<model::MAPIFolder>& folder);
    const std::shared_ptr<model::MAPIFolder>& folder() const { return folder_; }
    // Re-reads the folder, keeping the selection and the sort order.
    void reload();
    // The selected items in the list's order.
    std::vector<std::shared_ptr<model::Item>> selectedMailItems() const;
    std::shared_ptr<model::Item> itemAt(QTreeWidgetItem* row) const;
    void refreshRow(const std::shared_ptr<model::Item>& item);

Q_SIGNALS:
    void selectionChangedTo(std::vector<std::shared_ptr<mailclient::model::Item>> items);

private:
    void fillRow(QTreeWidgetItem* row, const std::shared_ptr<model::Item>& item);

    std::shared_ptr<model::MAPIFolder> folder_;
    std::vector<std::shared_ptr<model::Item>> items_;  // row data index -> item
};

}  // namespace mailclient::app
