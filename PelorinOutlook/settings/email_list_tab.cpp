/*
 * Drives one address tab. The constructor finds the tab's input box, view and buttons by name
 * under the page, builds the pop-up menu, and wires buttons, keys, row clicks and header clicks to
 * the commands. Each command hands the change to the address-list procedures and adds the
 * confirmations and the find's marking. The in-place edit goes through a delegate that commits
 * only what the list object accepts. findPosition_ carries the find from one call to the next.
 */
#include "PelorinOutlook/settings/email_list_tab.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "PelorinCommon/message_box_title.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/forms/import_form.h"
#include "PelorinOutlook/lists/email_list_module.h"
#include "PelorinOutlook/lists/list_view_rows.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"

namespace settings {
namespace {

using PelorinControl::PLImageButton;

// Found rows are red and bold, and markRow puts every other row it passes back to black.
const QColor kFoundColor{255, 0, 0};
const QColor kRowColor{0, 0, 0};

// The in-place edit of a row's text: the new text stands only when the list
// object took it.
class EmailEditDelegate : public QStyledItemDelegate {
public:
    EmailEditDelegate(uint8_t flag, QTreeWidget* list)
        : QStyledItemDelegate(list), flag_(flag), list_(list) {}

    // Only a line editor in column 0 commits, and any other edit is dropped. When EditEmailItem
    // does not answer vb::True, the row keeps its old text.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* row = list_->topLevelItem(index.row());
        if (!line || !row || index.column() != 0) return;
        if (lists::EditEmailItem(flag_, lists::RowTag(row), line->text(), list_) == vb::True)
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    uint8_t flag_;
    QTreeWidget* list_;
};

// Returns null when no child has the name. The constructor uses every result without a check, so
// the page must hold each named control.
template <class T>
T* find(QWidget* page, const QString& name) {
    return page->findChild<T*>(name);
}

}  // namespace

EmailListTab::EmailListTab(uint8_t flag, QWidget* page, QTreeWidget* otherList,
                           EmailListTexts texts)
    : QObject(page), flag_(flag), page_(page), otherList_(otherList), texts_(std::move(texts)) {
    const QString p = texts_.prefix;
    input_ = find<QLineEdit>(page, QStringLiteral("tb%1Input").arg(p));
    list_ = find<QTreeWidget>(page, QStringLiteral("lv%1List").arg(p));
    list_->setItemDelegateForColumn(0, new EmailEditDelegate(flag, list_));
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(false);
    list_->setColumnWidth(0, 300);

    menu_ = new QMenu(texts_.menuTitle, page);
    menu_->setObjectName(flag == 1 ? QStringLiteral("MenuFriend") : QStringLiteral("MenuSpammer"));
    edit_ = menu_->addAction(QStringLiteral("편집"), this, &EmailListTab::Edit);
    edit_->setObjectName(QStringLiteral("cmd%1Edit").arg(p));
    remove_ = menu_->addAction(QStringLiteral("삭제"), this, &EmailListTab::Remove);
    remove_->setObjectName(QStringLiteral("cmd%1Remove").arg(p));
    clear_ = menu_->addAction(QStringLiteral("리셋"), this, &EmailListTab::Clear);
    clear_->setObjectName(QStringLiteral("cmd%1Clear").arg(p));
    // Edit, delete and reset start disabled. Remove turns them off again when no row is left at
    // the deleted position.
    enableMenu(false);

    connect(find<PLImageButton>(page, QStringLiteral("cmd%1Insert").arg(p)), &PLImageButton::Click,
            this, &EmailListTab::Insert);
    connect(find<PLImageButton>(page, QStringLiteral("cmd%1Find").arg(p)), &PLImageButton::Click,
            this, &EmailListTab::Find);
    connect(find<PLImageButton>(page, QStringLiteral("cmd%1Import").arg(p)), &PLImageButton::Click,
            this, &EmailListTab::Import);
    connect(find<PLImageButton>(page, QStringLiteral("cmd%1Del").arg(p)), &PLImageButton::Click,
            this, &EmailListTab::Remove);
    input_->installEventFilter(this);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { menu_->popup(list_->viewport()->mapToGlobal(where)); });
    // A row picked by the mouse or the keyboard makes the menu usable.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        if (row) enableMenu(true);
    });
    connect(list_, &QTreeWidget::itemClicked, this, [this] { enableMenu(true); });
    // A column click sorts by it, the other way round each time.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The property is unset at first, so the first click sorts ascending and stores true, and
        // the second sorts descending. One flag serves all columns, so moving to another column
        // keeps alternating rather than starting over.
        const bool ascending = list_->property("_sortAscending").toBool();
        list_->sortItems(column, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
        list_->setProperty("_sortAscending", !ascending);
    });
}

bool EmailListTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consuming the key stops it here. Other keys and other objects go on to the default
        // handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Insert();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EmailListTab::enableMenu(bool on) {
    edit_->setEnabled(on);
    remove_->setEnabled(on);
    clear_->setEnabled(on);
}

void EmailListTab::Insert() {
    const QString text = input_->text();
    // A refused text stays in the box, and the other list is left untouched.
    if (lists::AddEmailItem(flag_, text, list_, true) != vb::True) return;
    // One text never stands in both lists of the page.
    lists::RemoveEmailFromView(text, otherList_);
    input_->clear();
}

void EmailListTab::markRow(int row, bool found) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // Column 0's font is the base for every column, and only its weight changes. Selecting along
    // with the mark keeps the found row highlighted.
    QFont font = item->font(0);
    font.setBold(found);
    for (int column = 0; column < list_->columnCount(); ++column) {
        item->setFont(column, font);
        item->setForeground(column, found ? kFoundColor : kRowColor);
    }
    item->setSelected(found);
}

void EmailListTab::Find() {
    const QString wanted = input_->text();
    const int rows = list_->topLevelItemCount();
    // The loop starts at findPosition_, so repeated finds walk down the view, and rows passed over
    // lose any mark. With rows "a@x", "b@y", "a@z" and input "a@": the first find marks row 0 and
    // stores 1. The second marks row 2 and stores 3. The third finds nothing and resets to 0. An
    // empty input matches the first row reached.
    for (int row = findPosition_; row < rows; ++row) {
        if (list_->topLevelItem(row)->text(0).contains(wanted, Qt::CaseInsensitive)) {
            if (QTreeWidgetItem* current = list_->currentItem())
                markRow(list_->indexOfTopLevelItem(current), false);
            list_->clearSelection();
            markRow(row, true);
            list_->setCurrentItem(list_->topLevelItem(row), 0, QItemSelectionModel::Select);
            list_->scrollToItem(list_->topLevelItem(row));
            findPosition_ = row + 1;
            return;
        }
        markRow(row, false);
    }
    findPosition_ = 0;
    gui::MsgBox(texts_.notFound, gui::vbInformation, pelorin::kMessageBoxTitle);
}

void EmailListTab::Edit() {
    QTreeWidgetItem* row = list_->currentItem();
    if (!row) return;
    list_->setFocus();
    // The row becomes editable only here, and the delegate then decides whether the typed text is
    // kept.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    list_->editItem(row, 0);
}

void EmailListTab::Remove() {
    QTreeWidgetItem* selected = list_->currentItem();
    if (!selected || !selected->isSelected()) return;
    // The position is taken before the delete so the cursor can return to it.
    const int index = list_->indexOfTopLevelItem(selected);
    if (gui::MsgBox(QStringLiteral("정말 삭제하시겠습니까?"), gui::vbOKCancel,
                    pelorin::kMessageBoxTitle) != gui::vbCancel)
        lists::DeleteEmailItem(flag_, list_);
    // This runs after Cancel as well. If the row was last, say index 2 of 3, no row sits there now
    // and the menu goes off. Otherwise the row now at that position becomes current.
    if (list_->topLevelItemCount() <= index) {
        enableMenu(false);
    } else {
        list_->clearSelection();
        list_->setCurrentItem(list_->topLevelItem(index));
    }
}

void EmailListTab::Clear() {
    if (gui::MsgBox(texts_.resetQuestion, gui::vbOKCancel, pelorin::kMessageBoxTitle) ==
        gui::vbCancel)
        return;
    lists::ResetEmailCount(flag_, list_);
}

void EmailListTab::Import() {
    // Modal over the page; the picked addresses go to this tab's list.
    auto* dialog = gui::Load<forms::ImportForm>();
    // Reparenting with the dialog's own flags keeps it a separate window while it belongs to this
    // page.
    if (dialog->parentWidget() != page_) dialog->setParent(page_, dialog->windowFlags());
    dialog->SetListView(flag_, list_);
    gui::ShowModal(dialog);
}

}  // namespace settings
