// Rows of the list views that mirror a list object (the address list or the
// rule list). A row's Tag is the position ("number") of its entry or rule in
// the list object; it is the only link from a row to what it shows, so it is
// kept in the row itself and never renumbered while the view lives.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace lists {

int16_t RowTag(const QTreeWidgetItem* row);
void SetRowTag(QTreeWidgetItem* row, int16_t number);

// A new last row with the texts of its columns, left to right.
QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& columns, int16_t number);

// The view's top-level rows from the last to the first: removing the row in
// hand leaves the ones still to come where they were.
std::vector<QTreeWidgetItem*> RowsLastToFirst(QTreeWidget* list);

// Makes the new row the one selected row of a single pick: the current
// selected row loses its selection, the new row gets it and is scrolled into
// view once pending window messages have run.
void SelectNewRow(QTreeWidget* list, QTreeWidgetItem* row);

}  // namespace lists
