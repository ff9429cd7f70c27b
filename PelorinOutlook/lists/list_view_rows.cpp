#include "PelorinOutlook/lists/list_view_rows.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "platform/gui/message_box_service.h"

namespace lists {

namespace {
constexpr int kTagRole = Qt::UserRole;
}

int16_t RowTag(const QTreeWidgetItem* row) {
    return static_cast<int16_t>(row->data(0, kTagRole).toInt());
}

void SetRowTag(QTreeWidgetItem* row, int16_t number) {
    row->setData(0, kTagRole, static_cast<int>(number));
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& columns, int16_t number) {
    auto* row = new QTreeWidgetItem(list, columns);
    SetRowTag(row, number);
    return row;
}

std::vector<QTreeWidgetItem*> RowsLastToFirst(QTreeWidget* list) {
    std::vector<QTreeWidgetItem*> rows;
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) rows.push_back(list->topLevelItem(i));
    return rows;
}

void SelectNewRow(QTreeWidget* list, QTreeWidgetItem* row) {
    QTreeWidgetItem* selected = list->currentItem();
    if (!selected || !selected->isSelected()) {
        const QList<QTreeWidgetItem*> all = list->selectedItems();
        selected = all.isEmpty() ? nullptr : all.first();
    }
    if (selected) selected->setSelected(false);
    row->setSelected(true);
    list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    gui::DoEvents();
    list->scrollToItem(row);
}

}  // namespace lists
