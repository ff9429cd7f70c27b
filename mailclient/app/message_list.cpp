/*
 * Fills the explorer's message list from a MessageRows copy of the current folder. Each tree row
 * is a MessageRow that holds only an index into rows_ and asks rowData and sortKey for its texts,
 * fonts and sort keys, so a sender or subject is read only when a row is drawn or sorted by it.
 * showFolder sets the folder and calls reload. reload reads the folder into a new MessageRows
 * before touching the tree, rebuilds every row, and selects again the mail that was selected
 * before, matched by entry id. refreshRow updates one row in place, and rowItems_ must match rows_
 * index for index, since refreshRow looks a row up by the same index.
 */
#include "mailclient/app/message_list.h"

#include "mailclient/app/cell_size_cache.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "platform/vb/vb.h"

#include <QDateTime>
#include <QHeaderView>
#include <algorithm>
#include <set>

namespace mailclient::app {

namespace {

// rowData answers kIndexRole with a row's index into rows_, for column 0 only, and kSortRole with
// the same key sortKey gives.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kSortRole = Qt::UserRole + 1;

}  // namespace

// One row of the list: its texts come from the list's MessageRows when the
// view asks for them; it sorts by a key kept beside the text (dates by
// time, read state by flag).
class MessageRow : public QTreeWidgetItem {
public:
    // list_ is read on every data and sort request, so the list must outlive its rows.
    MessageRow(const MessageList* list, int index)
        : QTreeWidgetItem(UserType), list_(list), index_(index) {}

    int index() const { return index_; }
    // Any role that rowData answers with an invalid QVariant falls through to what the base item
    // stores.
    QVariant data(int column, int role) const override {
        const QVariant value = list_->rowData(index_, column, role);
        return value.isValid() ? value : QTreeWidgetItem::data(column, role);
    }
    // Rows of another type use the base comparison. Otherwise a number key compares as a number:
    // received seconds 1000 < 2000. A text key compares locale-aware, so Korean and Latin names
    // sort as the user's locale orders them, not by code point.
    bool operator<(const QTreeWidgetItem& other) const override {
        if (other.type() != UserType) return QTreeWidgetItem::operator<(other);
        const auto* row = static_cast<const MessageRow*>(&other);
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = list_->sortKey(index_, column);
        const QVariant b = list_->sortKey(row->index_, column);
        // Only a's type is checked: both keys come from the same column, so they are of the same
        // kind.
        if (a.typeId() == QMetaType::LongLong) return a.toLongLong() < b.toLongLong();
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    }
    // The row's data changed: the view redraws it and, when sorted, moves it.
    void changed() { emitDataChanged(); }

private:
    const MessageList* list_;
    int index_;
};

MessageList::MessageList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("messageList"));
    setColumnCount(ColumnCount);
    setHeaderLabels({QStringLiteral("읽음"), QStringLiteral("보낸 사람"), QStringLiteral("제목"),
                     QStringLiteral("받은 날짜")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    // Newest mail first at the start. reload only turns sorting off and on, so a column the user
    // picks later stays in use.
    sortByColumn(ReceivedColumn, Qt::DescendingOrder);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(ReadColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(SenderColumn, QHeaderView::Interactive);
    header()->setSectionResizeMode(SubjectColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(ReceivedColumn, QHeaderView::ResizeToContents);
    setColumnWidth(SenderColumn, 170);
    // clearRows clears sizeCache_ together with the rows.
    sizeCache_ = new CellSizeCache(model(), this);
    setItemDelegateForColumn(ReadColumn, sizeCache_);
    setItemDelegateForColumn(ReceivedColumn, sizeCache_);
    unreadFont_.setBold(true);
    readFont_.setBold(false);
    // reload blocks this signal while it rebuilds and sends selectionChangedTo itself only when
    // selected mail was lost.
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this] { Q_EMIT selectionChangedTo(selectedMailItems()); });
}

// The blocker keeps clearing the old folder's rows from sending a selection change. If the new
// folder then fails to read for a reason other than not-found, the list stays empty, because its
// rows are already gone.
void MessageList::showFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    folder_ = folder;
    {
        const QSignalBlocker block(this);
        clearRows();
    }
    reload();
}

// The tree items go first, so no MessageRow is left pointing at rows_ once it is emptied.
void MessageList::clearRows() {
    clear();
    sizeCache_->clear();
    rowItems_.clear();
    rows_.clear();
}

void MessageList::reload() {
    // The folder is read first: a reading that fails leaves the rows shown.
    MessageRows read;
    if (folder_) {
        try {
            read.load(folder_);
        } catch (const vb::Error& e) {
            // A folder that vanished shows empty; one that cannot be read
            // now (the profile not writable, the folder not readable) keeps
            // the rows it had until the next change reads it again.
            if (e.number() != model::kNotFound) return;
            read.clear();
        } catch (const std::exception&) {
            return;
        }
    }
    // Selection is remembered by entry id, not by index, because the new listing can number the
    // rows differently.
    std::set<std::string> selected;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto* row = static_cast<MessageRow*>(topLevelItem(i)); row->isSelected())
            selected.insert(rows_.at(row->index()).entryId);
    // Counts restored selections. If two mails were selected and one was moved away, kept is 1,
    // not 2, so the selection signal is sent.
    std::size_t kept = 0;
    {
        const QSignalBlocker block(this);
        // With sorting off, adding the rows does not sort them one by one. Turning it back on
        // sorts once, by the column and order in use.
        setSortingEnabled(false);
        clearRows();
        if (folder_) {
            // rows_ is replaced only after clearRows, so the new MessageRow indices 0..n-1 refer
            // to the new rows.
            rows_ = std::move(read);
            QList<QTreeWidgetItem*> items;
            items.reserve(rows_.size());
            rowItems_.reserve(std::size_t(rows_.size()));
            for (int i = 0; i < rows_.size(); ++i) {
                auto* row = new MessageRow(this, i);
                rowItems_.push_back(row);
                items.append(row);
            }
            addTopLevelItems(items);
            if (!selected.empty())
                for (int i = 0; i < rows_.size(); ++i)
                    if (selected.count(rows_.at(i).entryId)) {
                        rowItems_[std::size_t(i)]->setSelected(true);
                        ++kept;
                    }
        }
        setSortingEnabled(true);
    }
    // Selected mail that left the folder (moved or deleted, by a toolbar
    // button, an add-in or another program) is no longer selected: the
    // window's preview and the explorer's selection follow.
    if (kept != selected.size()) Q_EMIT selectionChangedTo(selectedMailItems());
}

// An unread row gives 1 and a read row 0, so a descending sort puts unread mail first. Sorting by
// sender or subject calls withTexts, which reads the texts of every row. A row whose date is
// unknown to its item has 0 and sorts as the oldest.
QVariant MessageList::sortKey(int index, int column) const {
    switch (column) {
        case ReadColumn:
            return qlonglong(rows_.at(index).unread ? 1 : 0);
        case SenderColumn:
            return rows_.withTexts(index).sender;
        case SubjectColumn:
            return rows_.withTexts(index).subject;
        case ReceivedColumn:
            return qlonglong(rows_.at(index).received);
        default:
            return {};
    }
}

QVariant MessageList::rowData(int index, int column, int role) const {
    // Returns an invalid value for an index that is out of range, so MessageRow falls back to its
    // base data.
    if (index < 0 || index >= rows_.size()) return {};
    const MessageRows::Row& row = rows_.at(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (column) {
                case ReadColumn:
                    return row.unread ? QStringLiteral("●") : QString();
                case SenderColumn:
                    return rows_.withTexts(index).sender;
                case SubjectColumn:
                    return rows_.withTexts(index).subject;
                case ReceivedColumn:
                    // Seconds since the epoch, shown in local time as year-month-day
                    // hours:minutes. An unknown date shows blank.
                    return row.receivedKnown ? QDateTime::fromSecsSinceEpoch(row.received)
                                                   .toLocalTime()
                                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                             : QString();
            }
            return {};
        case Qt::ToolTipRole:
            if (column != ReadColumn) return {};
            return row.unread ? QStringLiteral("읽지 않음") : QStringLiteral("읽음");
        case Qt::FontRole:
            if (column < 0 || column >= ColumnCount) return {};
            // Unread mail is bold in every column, not only the read column.
            return row.unread ? unreadFont_ : readFont_;
        case kIndexRole:
            return column == 0 ? QVariant(index) : QVariant();
        case kSortRole:
            return sortKey(index, column);
        default:
            return {};
    }
}

// Walks the top-level items in their shown, sorted order, not in rows_ order.
std::vector<std::shared_ptr<model::Item>> MessageList::selectedMailItems() const {
    std::vector<std::shared_ptr<model::Item>> result;
    // In the order the rows show, top to bottom.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->isSelected())
            if (auto item = itemAt(row)) result.push_back(item);
    }
    return result;
}

std::shared_ptr<model::Item> MessageList::itemAt(QTreeWidgetItem* row) const {
    // Rejects rows that are not a MessageRow, and indices past the current rows.
    if (!row || row->type() != QTreeWidgetItem::UserType) return nullptr;
    auto* message = static_cast<MessageRow*>(row);
    if (message->index() >= rows_.size()) return nullptr;
    return rows_.item(message->index());
}

// An item whose entry id is not in this folder's rows is ignored. Otherwise its row is read again
// from the item, and changed() lets the view redraw the row and, when sorted, move it.
void MessageList::refreshRow(const std::shared_ptr<model::Item>& item) {
    if (!item) return;
    const int index = rows_.indexOf(item->entryId());
    if (index < 0) return;
    rows_.refresh(index, item);
    rowItems_[std::size_t(index)]->changed();
}

}  // namespace mailclient::app
