/*
 * Treats a QTreeWidget's top-level items as report-view rows: column 0 holds the row text, later
 * columns hold the sub-items, and the tag is stored as data in column 0. The per-row accessors
 * accept a null row, reading empty and writing nothing.
 */
#include "platform/gui/list_view.h"

#include <QTreeWidget>

namespace gui::listview {
namespace {

// Kept under the user role of column 0, apart from the displayed text.
constexpr int kTagRole = Qt::UserRole;

}  // namespace

void SetReportColumns(QTreeWidget* list, const QStringList& headers) {
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& text, const QStringList& subItems,
                        const QString& tag, int index) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, text);
    for (int n = 0; n < subItems.size(); ++n) row->setText(n + 1, subItems[n]);
    SetTag(row, tag);
    // An out-of-range index appends: in a 3-row list, index 7 or -1 inserts at 3.
    if (index < 0 || index > list->topLevelItemCount()) index = list->topLevelItemCount();
    list->insertTopLevelItem(index, row);
    return row;
}

QString Tag(const QTreeWidgetItem* row) {
    return row ? row->data(0, kTagRole).toString() : QString();
}

void SetTag(QTreeWidgetItem* row, const QString& tag) {
    if (row) row->setData(0, kTagRole, tag);
}

// An n below 1 reads empty, so column 0 is never returned as a sub-item.
QString SubItem(const QTreeWidgetItem* row, int n) {
    return row && n >= 1 ? row->text(n) : QString();
}

void SetSubItem(QTreeWidgetItem* row, int n, const QString& text) {
    if (row && n >= 1) row->setText(n, text);
}

QTreeWidgetItem* FindByTag(const QTreeWidget* list, const QString& tag) {
    // Scans from the top, so with duplicate tags the first row wins.
    for (int n = 0; n < list->topLevelItemCount(); ++n)
        if (Tag(list->topLevelItem(n)) == tag) return list->topLevelItem(n);
    return nullptr;
}

QTreeWidgetItem* RowAt(const QTreeWidget* list, int index) {
    return list->topLevelItem(index);
}

int RowCount(const QTreeWidget* list) {
    return list->topLevelItemCount();
}

QList<QTreeWidgetItem*> SelectedRows(const QTreeWidget* list) {
    QList<QTreeWidgetItem*> rows;
    // Walking the rows in order gives top-to-bottom order whatever the order of selection; only
    // top-level rows are seen.
    for (int n = 0; n < list->topLevelItemCount(); ++n)
        if (list->topLevelItem(n)->isSelected()) rows << list->topLevelItem(n);
    return rows;
}

void SetCheckable(QTreeWidgetItem* row, bool checkable) {
    if (!row) return;
    row->setFlags(checkable ? row->flags() | Qt::ItemIsUserCheckable
                            : row->flags() & ~Qt::ItemIsUserCheckable);
    // A check state must be set for the box to appear; clearing the role removes it again.
    if (checkable)
        row->setCheckState(0, Qt::Unchecked);
    else
        row->setData(0, Qt::CheckStateRole, QVariant());
}

bool Checked(const QTreeWidgetItem* row) {
    return row && row->checkState(0) == Qt::Checked;
}

void SetChecked(QTreeWidgetItem* row, bool checked) {
    if (row) row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace gui::listview
