/*
 * Shows a dialog with a FolderTree over the same name space and OK and Cancel buttons, and reports
 * the tree's current folder as the choice. OK and a double-click accept only while the current
 * item resolves to a folder. chosenFolder resolves the item again, so it returns null if that
 * lookup fails afterwards.
 */
#include "mailclient/app/folder_picker_dialog.h"

#include "mailclient/app/folder_tree.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace mailclient::app {

FolderPickerDialog::FolderPickerDialog(model::NameSpace& nameSpace, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("폴더 선택"));
    // shared_from_this needs the name space to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    tree_ = new FolderTree(nameSpace.shared_from_this(), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With no folder current, OK does nothing and the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (tree_->currentFolder()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (tree_->currentFolder()) accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    resize(320, 400);
}

std::shared_ptr<model::MAPIFolder> FolderPickerDialog::chosenFolder() const {
    return tree_->currentFolder();
}

}  // namespace mailclient::app
