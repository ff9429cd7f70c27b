#include "mailclient/app/message_list.h"

#include "mailclient/app/header_elide.h"

#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"

#include <QHeaderView>
#include <QLocale>
#include <set>

namespace mailclient::app {

namespace {

constexpr int kIndexRole = Qt::UserRole;
constexpr int kSortRole = Qt::UserRole + 1;

// Sorts by a key kept beside the text (dates by time, read state by flag).
class MessageRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, kSortRole), b = other.data(column, kSortRole);
        if (a.isValid() && b.isValid()) {
            if (a.typeId() == QMetaType::LongLong) return a.toLongLong() < b.toLongLong();
            return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
        }
        return QTreeWidgetItem::operator<(other);
    }
};

// Reads a member that not every kind of item has.
template <typename F>
auto orDefault(F&& read, decltype(read()) fallback) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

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
    sortByColumn(ReceivedColumn, Qt::DescendingOrder);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(ReadColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(SenderColumn, QHeaderView::Interactive);
    header()->setSectionResizeMode(SubjectColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(ReceivedColumn, QHeaderView::ResizeToContents);
    setColumnWidth(SenderColumn, 170);
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this] { Q_EMIT selectionChangedTo(selectedMailItems()); });
}

void MessageList::showFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    folder_ = folder;
    {
        const QSignalBlocker block(this);
        clear();
        items_.clear();
    }
    reload();
}

void MessageList::reload() {
    std::set<std::string> selected;
    for (const auto& item : selectedMailItems()) selected.insert(item->entryId());
    const QSignalBlocker block(this);
    setSortingEnabled(false);
    clear();
    items_.clear();
    if (folder_) {
        try {
            auto items = folder_->Items();
            const int count = items->Count();
            items_.reserve(std::size_t(count));
            for (int i = 1; i <= count; ++i) {
                auto item = items->Item(i);
                auto* row = new MessageRow(this);
                row->setData(0, kIndexRole, int(items_.size()));
                items_.push_back(item);
                fillRow(row, item);
                if (selected.count(item->entryId())) row->setSelected(true);
            }
        } catch (const std::exception&) {
            // A folder that vanished shows empty.
        }
    }
    setSortingEnabled(true);
}

void MessageList::fillRow(QTreeWidgetItem* row, const std::shared_ptr<model::Item>& item) {
    const bool unread = orDefault([&] { return item->UnRead(); }, false);
    QString sender = orDefault([&] { return item->SenderName(); }, QString());
    if (sender.isEmpty()) sender = orDefault([&] { return item->SenderEmailAddress(); }, QString());
    if (sender.isEmpty()) sender = orDefault([&] { return item->FullName(); }, QString());
    QString subject = orDefault([&] { return item->Subject(); }, QString());
    if (subject.isEmpty() && item->Class() != model::olMail &&
        item->Class() != model::olMeetingRequest)
        subject = orDefault([&] { return item->Email1Address(); }, QString());
    sender = elidedHeaderText(sender);
    subject = elidedHeaderText(subject);
    const QDateTime received = orDefault([&] { return item->ReceivedTime(); }, QDateTime());

    row->setText(ReadColumn, unread ? QStringLiteral("●") : QString());
    row->setData(ReadColumn, kSortRole, qlonglong(unread ? 1 : 0));
    row->setToolTip(ReadColumn, unread ? QStringLiteral("읽지 않음") : QStringLiteral("읽음"));
    row->setText(SenderColumn, sender);
    row->setData(SenderColumn, kSortRole, sender);
    row->setText(SubjectColumn, subject);
    row->setData(SubjectColumn, kSortRole, subject);
    row->setText(ReceivedColumn, received.isValid() ? received.toLocalTime().toString(
                                                          QStringLiteral("yyyy-MM-dd HH:mm"))
                                                    : QString());
    row->setData(ReceivedColumn, kSortRole,
                 qlonglong(received.isValid() ? received.toSecsSinceEpoch() : 0));
    for (int c = 0; c < ColumnCount; ++c) {
        QFont font = row->font(c);
        font.setBold(unread);
        row->setFont(c, font);
    }
}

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
    if (!row) return nullptr;
    const int index = row->data(0, kIndexRole).toInt();
    if (index < 0 || index >= int(items_.size())) return nullptr;
    return items_[std::size_t(index)];
}

void MessageList::refreshRow(const std::shared_ptr<model::Item>& item) {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (itemAt(topLevelItem(i)) == item) fillRow(topLevelItem(i), item);
}

}  // namespace mailclient::app
