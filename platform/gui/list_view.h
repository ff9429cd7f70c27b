// List views in report view on a QTreeWidget, with the ListView vocabulary the
// forms use: a row's text is column 0, its sub-items are columns 1.., its tag
// is a text kept with the row (a mail's EntryID, an entry's Number).
// Set a list up once with SetReportColumns; then rows are added and read with
// the functions below.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace gui::listview {

// Report view: the column headers, no tree decoration, whole-row selection.
void SetReportColumns(QTreeWidget* list, const QStringList& headers);

// Adds a row at `index` (0 is the top; -1 or past the end appends).
QTreeWidgetItem* AddRow(QTreeWidget* list, const QString& text, const QStringList& subItems = {},
                        const QString& tag = QString(), int index = -1);

QString Tag(const QTreeWidgetItem* row);
void SetTag(QTreeWidgetItem* row, const QString& tag);
// Sub-item n (1 is the second column); empty when the row has none there.
QString SubItem(const QTreeWidgetItem* row, int n);
void SetSubItem(QTreeWidgetItem* row, int n, const QString& text);

// The first row whose tag is `tag`, or nullptr.
QTreeWidgetItem* FindByTag(const QTreeWidget* list, const QString& tag);
// Row `index` from the top (0-based), or nullptr.
QTreeWidgetItem* RowAt(const QTreeWidget* list, int index);
int RowCount(const QTreeWidget* list);
// The selected rows from the first to the last (selectedItems() is in
// selection order).
QList<QTreeWidgetItem*> SelectedRows(const QTreeWidget* list);

// Check boxes of rows: a checkable row shows one; Checked reads it.
void SetCheckable(QTreeWidgetItem* row, bool checkable);
bool Checked(const QTreeWidgetItem* row);
void SetChecked(QTreeWidgetItem* row, bool checked);

}  // namespace gui::listview
