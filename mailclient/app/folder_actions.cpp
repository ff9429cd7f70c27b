/*
 * Offers moving and deleting the tree's current folder through the folder menu, the Delete key and
 * a context menu. canChange guards both actions and sets their enabled state, refusing a store's
 * top folder and the default folders listed below. Deleting asks a Yes/No question, then moves the
 * folder to the deleted-items folder, or removes it for good when it already sits below that
 * folder; moving asks for a destination. After a change foldersChanged names the folder to show
 * next; failures are reported in a message box.
 */
#include "mailclient/app/folder_actions.h"

#include "mailclient/app/folder_tree.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace mailclient::app {

namespace {

const QString kTitle = QStringLiteral("펠로린 메일");
// Default folders that stay where they are.
constexpr int kDefaultFolders[] = {model::olFolderDeletedItems, model::olFolderSentMail,
                                   model::olFolderInbox, model::olFolderContacts,
                                   model::olFolderDrafts};

// Null when the parent is not a MAPIFolder, which canChange takes as a store's top folder.
std::shared_ptr<model::MAPIFolder> parentFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    return std::dynamic_pointer_cast<model::MAPIFolder>(folder->Parent());
}

}  // namespace

FolderActions::FolderActions(std::shared_ptr<model::NameSpace> nameSpace, FolderTree* tree,
                             QWidget* window)
    : QObject(window), nameSpace_(std::move(nameSpace)), tree_(tree), window_(window) {
    move_ = new QAction(QStringLiteral("폴더 이동(&M)..."), this);
    move_->setObjectName(QStringLiteral("moveFolderAction"));
    delete_ = new QAction(QStringLiteral("폴더 삭제(&D)"), this);
    delete_->setObjectName(QStringLiteral("deleteFolderAction"));
    delete_->setShortcut(QKeySequence::Delete);
    // Delete fires only while the tree has focus, not in the list or the preview.
    delete_->setShortcutContext(Qt::WidgetShortcut);
    tree_->addAction(delete_);
    connect(move_, &QAction::triggered, this, [this] { moveFolder(tree_->currentFolder()); });
    connect(delete_, &QAction::triggered, this, [this] { deleteFolder(tree_->currentFolder()); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, &FolderActions::updateActions);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right-click on an item makes it current first, so the menu acts on the clicked folder;
        // on empty space it acts on the current one.
        if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
        updateActions();
        QMenu menu(tree_);
        menu.addAction(move_);
        menu.addAction(delete_);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    updateActions();
}

void FolderActions::updateActions() {
    const bool changeable = canChange(tree_->currentFolder());
    move_->setEnabled(changeable);
    delete_->setEnabled(changeable);
}

bool FolderActions::canChange(const std::shared_ptr<model::MAPIFolder>& folder) const {
    if (!folder) return false;
    try {
        if (!parentFolder(folder)) return false;  // a store's top folder
        for (int type : kDefaultFolders) {
            try {
                // Compared by pointer, so a default folder is recognised only when the name space
                // returns the same object the tree holds.
                if (nameSpace_->GetDefaultFolder(type) == folder) return false;
            } catch (const std::exception&) {
                // A store without that default folder.
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FolderActions::isUnderDeletedItems(const std::shared_ptr<model::MAPIFolder>& folder) const {
    std::shared_ptr<model::MAPIFolder> deleted;
    try {
        deleted = nameSpace_->GetDefaultFolder(model::olFolderDeletedItems);
    } catch (const std::exception&) {
        return false;
    }
    // Checks ancestors only, starting at the parent.
    for (auto up = parentFolder(folder); up; up = parentFolder(up))
        if (up == deleted) return true;
    return false;
}

bool FolderActions::deleteFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    if (!canChange(folder)) return false;
    const QString name = folder->Name();
    // Read before the change; the parent is what the window shows next.
    auto parent = parentFolder(folder);
    try {
        if (isUnderDeletedItems(folder)) {
            if (gui::MsgBox(QStringLiteral("'%1' 폴더와 그 안의 메일을 모두 완전히 "
                                           "삭제하시겠습니까?")
                                .arg(name),
                            gui::vbYesNo + gui::vbQuestion + gui::vbDefaultButton2, kTitle,
                            window_) != gui::vbYes)
                return false;
            // Reached only below the deleted-items folder; the question defaults to No, so Enter
            // does not remove anything for good.
            folder->Delete();
        } else {
            if (gui::MsgBox(QStringLiteral("'%1' 폴더를 지운 편지함으로 옮기시겠습니까?").arg(name),
                            gui::vbYesNo + gui::vbQuestion, kTitle, window_) != gui::vbYes)
                return false;
            folder->MoveTo(nameSpace_->GetDefaultFolder(model::olFolderDeletedItems));
        }
    } catch (const std::exception& e) {
        showError(QStringLiteral("'%1' 폴더를 삭제하지 못했습니다.").arg(name), e);
        return false;
    }
    // The parent is the fallback, shown when the removed folder was on screen.
    Q_EMIT foldersChanged(parent);
    return true;
}

bool FolderActions::moveFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    if (!canChange(folder)) return false;
    const QString name = folder->Name();
    try {
        auto destination = nameSpace_->PickFolder();
        // No destination picked: nothing moves and no signal is sent.
        if (!destination) return false;
        folder->MoveTo(destination);
    } catch (const std::exception& e) {
        showError(QStringLiteral("'%1' 폴더를 옮기지 못했습니다.").arg(name), e);
        return false;
    }
    // The moved folder itself is the fallback, since it still exists at its new place.
    Q_EMIT foldersChanged(folder);
    return true;
}

void FolderActions::showError(const QString& what, const std::exception& e) {
    QString why;
    // Only a vb::Error adds its description as a second line; other exceptions show just the
    // message.
    if (const auto* error = dynamic_cast<const vb::Error*>(&e)) why = error->description();
    gui::MsgBox(why.isEmpty() ? what : what + QLatin1Char('\n') + why,
                gui::vbOKOnly + gui::vbExclamation, kTitle, window_);
}

}  // namespace mailclient::app
