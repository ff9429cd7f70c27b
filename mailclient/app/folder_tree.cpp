/*
 * Builds a one-column tree of every store and its subfolders. Each item keeps its folder's entry
 * ID and plain name in item data roles, so labels with unread counts can be rebuilt without
 * reading the folder hierarchy again. reload clears and re-reads everything and restores the
 * current item by entry ID. refreshCounts only relabels. Choosing an item turns its entry ID back
 * into a folder through the name space and emits folderChosen; folderOf maps any lookup failure to
 * null.
 */
#include "mailclient/app/folder_tree.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace mailclient::app {

namespace {
// The entry ID identifies an item across reloads. The name is stored apart from the shown text
// because that text carries the count suffix.
constexpr int kEntryIdRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
// Deeper trees are not shown (and a folder loop on disk can't recurse forever).
constexpr int kMaxDepth = 32;
}  // namespace

FolderTree::FolderTree(std::shared_ptr<model::NameSpace> nameSpace, QWidget* parent)
    : QTreeWidget(parent), nameSpace_(std::move(nameSpace)) {
    setObjectName(QStringLiteral("folderTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Emits only when the new item resolves to a folder, so a cleared selection or a failed lookup
    // emits nothing.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (auto folder = folderOf(current)) Q_EMIT folderChosen(folder);
            });
    reload();
}

void FolderTree::reload() {
    // Saved before clear() destroys the items that hold it.
    const QString current =
        currentItem() ? currentItem()->data(0, kEntryIdRole).toString() : QString();
    // The blocker stays in scope to the end, so clearing, rebuilding and restoring the selection
    // emit no currentItemChanged and therefore no folderChosen.
    const QSignalBlocker block(this);
    clear();
    try {
        auto stores = nameSpace_->Folders();
        // Folder collections are indexed from 1 to Count().
        for (int i = 1; i <= stores->Count(); ++i) {
            auto store = stores->Item(i);
            auto* top = new QTreeWidgetItem(this);
            top->setData(0, kEntryIdRole, store->EntryID());
            top->setData(0, kNameRole, store->Name());
            // A top-level item has no parent, so label shows the store's name without a count.
            label(top);
            addChildren(top, store, 1);
            top->setExpanded(true);
        }
    } catch (const std::exception&) {
        // A store that can't be read shows as far as it was read.
    }
    updateGeometry();
    // Matches on entry ID. When the folder is gone, no item becomes current.
    if (!current.isEmpty())
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if ((*it)->data(0, kEntryIdRole).toString() == current) setCurrentItem(*it);
}

void FolderTree::addChildren(QTreeWidgetItem* parent,
                             const std::shared_ptr<model::MAPIFolder>& folder, int depth) {
    // A store's children start at depth 1, so folders up to 32 levels below a store get items and
    // deeper ones are left out.
    if (depth > kMaxDepth) return;
    auto children = folder->Folders();
    for (int i = 1; i <= children->Count(); ++i) {
        auto child = children->Item(i);
        auto* item = new QTreeWidgetItem(parent);
        item->setData(0, kEntryIdRole, child->EntryID());
        item->setData(0, kNameRole, child->Name());
        label(item);
        addChildren(item, child, depth + 1);
        item->setExpanded(true);
    }
}

void FolderTree::label(QTreeWidgetItem* item) {
    const QString name = item->data(0, kNameRole).toString();
    int unread = 0;
    try {
        const std::string id = item->data(0, kEntryIdRole).toString().toStdString();
        if (item->parent()) {
            auto& session = nameSpace_->session();
            const auto folder = session.folderById(id);
            // Mail folders count from the held listing; other folders count the profile's messages
            // under the same ID.
            if (folder->DefaultItemType() == store::kMailItems) {
                // The delivery watch holds the item collections of the mail
                // folders, which keep their listings current: counting does
                // not read a big folder again.
                const auto items = folder->Items();
                const model::ItemListing& listing = items->listing();
                for (int i = 0; i < listing.size(); ++i) unread += listing.at(i).seen ? 0 : 1;
            } else {
                for (const auto& m : session.profile().messages(id)) unread += m.seen ? 0 : 1;
            }
        }
    } catch (const std::exception&) {
        // Any failure shows the plain name, not bold.
        unread = 0;
    }
    QFont font = item->font(0);
    font.setBold(unread > 0);
    item->setFont(0, font);
    // For example, a name "Inbox" with 3 unread gives "Inbox (3)" in bold; 0 unread gives "Inbox".
    item->setText(0, unread > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(unread) : name);
}

void FolderTree::refreshCounts() {
    for (QTreeWidgetItemIterator it(this); *it; ++it) label(*it);
    updateGeometry();  // a count may have widened a name
}

QSize FolderTree::minimumSizeHint() const {
    constexpr int kRows = 6;
    int rows = 0;
    // Counts at most six items; the const_cast is needed only because the iterator takes a
    // non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(this)); *it && rows < kRows; ++it)
        ++rows;
    const int rowHeight = topLevelItemCount() > 0 ? sizeHintForRow(0) : fontMetrics().height();
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // An empty tree still asks for one row (max with 1). The width is the widest label plus both
    // frames plus a scroll bar, so a vertical scroll bar does not cover the names.
    return {sizeHintForColumn(0) + frame + scrollBar, std::max(rows, 1) * rowHeight + frame};
}

void FolderTree::select(const std::shared_ptr<model::MAPIFolder>& folder) {
    if (!folder) return;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, kEntryIdRole).toString() == folder->EntryID()) {
            setCurrentItem(*it);
            return;
        }
}

std::shared_ptr<model::MAPIFolder> FolderTree::currentFolder() const {
    return folderOf(currentItem());
}

std::shared_ptr<model::MAPIFolder> FolderTree::folderOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    try {
        return nameSpace_->GetFolderFromID(item->data(0, kEntryIdRole).toString());
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace mailclient::app
