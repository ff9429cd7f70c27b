// The message list of an explorer window: read state, sender, subject and
// received time of every item of the current folder, sortable by any column.
// Rows draw their texts from MessageRows, which reads a message's sender and
// subject only when its row is first drawn, so a folder of thousands of
// mails opens at once.
#pragma once

#include "mailclient/app/message_rows.h"

#include <QFont>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace mailclient::model {
class Item;
class Items;
class MAPIFolder;
}  // namespace mailclient::model

namespace mailclient::app {

class CellSizeCache;
class MessageRow;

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
    friend class MessageRow;
    QVariant rowData(int index, int column, int role) const;
    // Sort key of a row in a column: a number or a text.
    QVariant sortKey(int index, int column) const;
    void clearRows();

    std::shared_ptr<model::MAPIFolder> folder_;
    mutable MessageRows rows_;
    std::vector<MessageRow*> rowItems_;  // row index -> its row in the tree
    QFont readFont_, unreadFont_;
    CellSizeCache* sizeCache_;
};

}  // namespace mailclient::app
