/*
 * Wraps the gui::listview row helpers so that a row's text Tag holds the number of its entry, and
 * adds reverse iteration and single-row selection. Each function reads or sets the row through
 * that Tag or through the QTreeWidget directly.
 */
#include "PelorinOutlook/lists/list_view_rows.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "platform/gui/list_view.h"
#include "platform/gui/message_box_service.h"

namespace lists {

// The Tag is the row's text tag of the list-view helpers, the number as text.
int16_t RowTag(const QTreeWidgetItem* row) {
    // A Tag that is not a number gives 0, the same as entry 0.
    return gui::listview::Tag(row).toShort();
}

void SetRowTag(QTreeWidgetItem* row, int16_t number) {
    gui::listview::SetTag(row, QString::number(number));
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& columns, int16_t number) {
    // The first column goes separately from the rest; an empty list gives an empty first text.
    return gui::listview::AddRow(list, columns.value(0), columns.mid(1), QString::number(number));
}

std::vector<QTreeWidgetItem*> RowsLastToFirst(QTreeWidget* list) {
    std::vector<QTreeWidgetItem*> rows;
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) rows.push_back(list->topLevelItem(i));
    return rows;
}

void SelectNewRow(QTreeWidget* list, QTreeWidgetItem* row) {
    QTreeWidgetItem* selected = list->currentItem();
    // If the current item is not selected, the first selected row is used instead; only that one
    // row loses its selection.
    if (!selected || !selected->isSelected()) {
        const QList<QTreeWidgetItem*> all = list->selectedItems();
        selected = all.isEmpty() ? nullptr : all.first();
    }
    if (selected) selected->setSelected(false);
    row->setSelected(true);
    // NoUpdate makes the row current without changing the selection again.
    list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    // Pending events run before the scroll.
    gui::DoEvents();
    list->scrollToItem(row);
}

}  // namespace lists
