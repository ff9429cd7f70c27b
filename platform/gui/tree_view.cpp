/*
 * Keeps each node's text key in column 0 under a private data role: AddNode writes it, and
 * NodeByKey, KeyOf and SelectNode read it back, so lookups only find nodes added through AddNode.
 */
#include "platform/gui/tree_view.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace gui::treeview {
namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

QTreeWidgetItem* AddNode(QTreeWidget* tree, const QString& parentKey, const QString& key,
                         const QString& text) {
    // Empty keys are refused; the duplicate check walks the whole tree, so adding n nodes takes
    // time growing with n squared.
    if (key.isEmpty() || NodeByKey(tree, key)) return nullptr;
    QTreeWidgetItem* parent = nullptr;
    // A non-empty parent key that matches no node adds nothing rather than falling back to the top
    // level.
    if (!parentKey.isEmpty() && !(parent = NodeByKey(tree, parentKey))) return nullptr;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, kKeyRole, key);
    return node;
}

QTreeWidgetItem* NodeByKey(const QTreeWidget* tree, const QString& key) {
    // Visits every item in the tree and returns the first match in the iterator's order.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) return *it;
    return nullptr;
}

QString KeyOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

bool SelectNode(QTreeWidget* tree, const QString& key) {
    QTreeWidgetItem* node = NodeByKey(tree, key);
    if (!node) return false;
    tree->setCurrentItem(node);
    node->setSelected(true);
    return true;
}

}  // namespace gui::treeview
