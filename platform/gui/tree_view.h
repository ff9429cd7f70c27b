// Trees with keys on a QTreeWidget (the TreeView's Nodes.Add(parent key,
// child, key, text)): every node has a unique text key by which it is found
// and below which children are added.
#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace gui::treeview {

// Adds a node under the node keyed `parentKey` (empty: at the top). Returns
// nullptr, adding nothing, when `key` is taken or the parent key is unknown.
QTreeWidgetItem* AddNode(QTreeWidget* tree, const QString& parentKey, const QString& key,
                         const QString& text);
// The node with this key, or nullptr.
QTreeWidgetItem* NodeByKey(const QTreeWidget* tree, const QString& key);
QString KeyOf(const QTreeWidgetItem* node);
// Selects the keyed node and makes it current; false when there is none.
bool SelectNode(QTreeWidget* tree, const QString& key);

}  // namespace gui::treeview
