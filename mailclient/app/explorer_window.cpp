/*
 * Builds an explorer's main window and keeps the widgets and the model explorer in step. The
 * constructor lays out the folder tree beside a vertical splitter of list and preview, adds menus,
 * status line and toolbars, and wires tree choices to switchFolder and list selections to
 * selectionChanged, each of which updates the explorer as well as the widgets. Mail and folder
 * changes arrive through folderChanged and reloadFolders; closing runs through closeEvent whether
 * it starts in the window or in the model, and closing_ stops a second close.
 */
#include "mailclient/app/explorer_window.h"

#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/app/folder_actions.h"
#include "mailclient/app/folder_tree.h"
#include "mailclient/app/message_list.h"
#include "mailclient/app/message_preview.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

namespace mailclient::app {

namespace {

// Null when the explorer is closed or throws; CommandBarToolbars is built either way and shows no
// toolbars for null.
std::shared_ptr<model::CommandBars> commandBarsOf(model::Explorer& explorer) {
    try {
        if (explorer.isOpen()) return explorer.CommandBars();
    } catch (const std::exception&) {
        // An explorer without command bars shows no toolbars.
    }
    return nullptr;
}

}  // namespace

ExplorerWindow::ExplorerWindow(std::shared_ptr<model::Explorer> explorer,
                               std::shared_ptr<model::NameSpace> nameSpace, QWidget* parent)
    : QMainWindow(parent), explorer_(std::move(explorer)), nameSpace_(std::move(nameSpace)) {
    setObjectName(QStringLiteral("explorerWindow"));
    // Closing deletes the window, after closeEvent has emitted windowClosed.
    setAttribute(Qt::WA_DeleteOnClose);

    folderTree_ = new FolderTree(nameSpace_, this);
    messageList_ = new MessageList(this);
    preview_ = new MessagePreview(this);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(messageList_);
    right->addWidget(preview_);
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 1);
    right->setSizes({320, 330});
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(folderTree_);
    main->addWidget(right);
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 4);
    main->setSizes({220, 800});
    setCentralWidget(main);

    QMenu* file = menuBar()->addMenu(QStringLiteral("파일(&F)"));
    newWindowAction_ = file->addAction(QStringLiteral("새 창으로 열기(&N)"));
    newWindowAction_->setObjectName(QStringLiteral("newExplorerAction"));
    newWindowAction_->setShortcut(QKeySequence::New);
    connect(newWindowAction_, &QAction::triggered, this,
            [this] { Q_EMIT newWindowRequested(folderTree_->currentFolder()); });
    QAction* closeAction = file->addAction(QStringLiteral("창 닫기(&C)"));
    closeAction->setShortcut(QKeySequence::Close);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    file->addSeparator();
    QAction* quitAction = file->addAction(QStringLiteral("끝내기(&X)"));
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [this] { Q_EMIT quitRequested(); });

    folderActions_ = new FolderActions(nameSpace_, folderTree_, this);
    QMenu* folderMenu = menuBar()->addMenu(QStringLiteral("폴더(&O)"));
    folderMenu->addAction(folderActions_->moveAction());
    folderMenu->addAction(folderActions_->deleteAction());
    connect(
        folderActions_, &FolderActions::foldersChanged, this,
        [this](std::shared_ptr<model::MAPIFolder> fallback) { Q_EMIT foldersChanged(fallback); });

    // The filter sees the status bar's resizes, so the text is shortened again to each new width.
    statusBar()->installEventFilter(this);
    showStatus(QStringLiteral("준비"));
    toolbars_ = new CommandBarToolbars(this, commandBarsOf(*explorer_));

    connect(folderTree_, &FolderTree::folderChosen, this,
            [this](std::shared_ptr<model::MAPIFolder> folder) { switchFolder(folder); });
    connect(messageList_, &MessageList::selectionChangedTo, this,
            [this](std::vector<std::shared_ptr<model::Item>> items) { selectionChanged(items); });
    // Closed through the model (an add-in called Close): the window goes too.
    connect(explorer_.get(), &model::Explorer::CloseEvent, this, [this] {
        // A zero timer defers the close until the model's own Close call has returned; once
        // closing has begun, nothing is queued.
        if (!closing_) QTimer::singleShot(0, this, &QWidget::close);
    });

    if (auto folder = explorer_->CurrentFolder()) {
        // Choosing it in the tree shows it in the list; only a folder the
        // tree lacks is shown here (the list is filled once, not twice).
        folderTree_->select(folder);
        if (messageList_->folder() != folder) messageList_->showFolder(folder);
    }
    updateTitle();
    resize(1100, 700);
}

ExplorerWindow::~ExplorerWindow() = default;

void ExplorerWindow::showStatus(const QString& text) {
    status_ = text;
    fitStatus();
}

void ExplorerWindow::fitStatus() {
    // The bar draws one line and cuts the rest off unseen: a notice of
    // several lines (a damaged registry) is shortened visibly instead.
    QString line = status_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStatusBar* bar = statusBar();
    // The bar keeps a few pixels of margin on each side, and the size grip.
    const int room = bar->contentsRect().width() -
                     2 * bar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) - 24;
    const QString shown = bar->fontMetrics().elidedText(line, Qt::ElideRight, std::max(room, 40));
    bar->showMessage(shown);
    // A tip that looks like markup is read as markup, and the notice may
    // carry a folder's or a file's name: such a tip goes in as its text.
    const QString tip = Qt::mightBeRichText(status_) ? Qt::convertFromPlainText(status_) : status_;
    // The tip is empty when the text fits on one line unchanged; a text with line breaks always
    // keeps one, since its one-line form differs.
    bar->setToolTip(shown == status_ ? QString() : tip);
}

bool ExplorerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusBar() && event->type() == QEvent::Resize) fitStatus();
    return QMainWindow::eventFilter(watched, event);
}

void ExplorerWindow::folderChanged(const std::string& folderId) {
    // Ids collect in a set, so a burst naming one folder many times counts once; only the first
    // call of a burst starts the 150 ms timer.
    changedFolders_.insert(folderId);
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(150, this, [this] {
        refreshQueued_ = false;
        const auto changed = std::move(changedFolders_);
        // A moved-from set is valid but not guaranteed empty; clearing it lets ids arriving later
        // start a new burst.
        changedFolders_.clear();
        if (!explorer_->isOpen()) return;
        auto current = explorer_->CurrentFolder();
        // The list reloads only when the shown folder changed; the tree counts refresh for any
        // change.
        if (current && changed.count(current->entryId())) messageList_->reload();
        folderTree_->refreshCounts();
    });
}

void ExplorerWindow::reloadFolders(const std::shared_ptr<model::MAPIFolder>& fallback) {
    folderTree_->reload();
    auto shown = explorer_->isOpen() ? explorer_->CurrentFolder() : nullptr;
    bool stillThere = false;
    try {
        // A deleted folder either throws or reports an empty name; both count as gone.
        stillThere = shown && !shown->Name().isEmpty();
    } catch (const std::exception&) {
        stillThere = false;  // deleted for good
    }
    if (stillThere) {
        folderTree_->select(shown);
        updateTitle();  // a moved folder keeps its place in the list, not its path
    } else if (fallback) {
        folderTree_->select(fallback);
        switchFolder(fallback);
    }
}

void ExplorerWindow::switchFolder(const std::shared_ptr<model::MAPIFolder>& folder) {
    // The preview is cleared and the explorer's folder set before the list is filled; the
    // selection is then emptied so the model keeps none from the old folder.
    if (!folder || !explorer_->isOpen()) return;
    preview_->clearItem();
    explorer_->setCurrentFolder(folder);
    messageList_->showFolder(folder);
    explorer_->setSelection({});
    updateTitle();
}

void ExplorerWindow::selectionChanged(const std::vector<std::shared_ptr<model::Item>>& items) {
    explorer_->setSelection(items);
    // The model always gets the full selection; the preview shows an item only when exactly one is
    // chosen.
    if (items.size() != 1) {
        preview_->clearItem();
        return;
    }
    const auto& item = items.front();
    preview_->showItem(item);
    try {
        // Showing an unread item marks it read and redraws its row and the tree counts; an item
        // already read causes no redraw.
        if (item->UnRead()) {
            item->setUnRead(false);
            messageList_->refreshRow(item);
            folderTree_->refreshCounts();
        }
    } catch (const std::exception&) {
        // Items without a read state stay as they are.
    }
}

void ExplorerWindow::updateTitle() {
    const QString caption = explorer_->Caption();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("펠로린 메일")
                                     : QStringLiteral("%1 - 펠로린 메일").arg(caption));
}

bool ExplorerWindow::event(QEvent* event) {
    // Once closing has begun, activation no longer reports the window.
    if (event->type() == QEvent::WindowActivate && !closing_) Q_EMIT windowActivated(this);
    return QMainWindow::event(event);
}

void ExplorerWindow::closeEvent(QCloseEvent* event) {
    // Set first, so a CloseEvent raised while the explorer closes queues no second close.
    closing_ = true;
    toolbars_->stop();
    // Closed only if still open, which covers a close that began in the model.
    if (explorer_->isOpen()) explorer_->Close();
    event->accept();
    Q_EMIT windowClosed(this);
}

}  // namespace mailclient::app
