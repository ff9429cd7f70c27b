/*
 * The main settings window. Its tree menu opens settings pages as separate windows placed against
 * its right edge, and it tracks the page being shown. It owns the two timers that drive the
 * new-mail queue and the watched-folder scan. It also owns a native window, created on demand,
 * whose tray callback opens the tray menu, and an icon handle built from its window icon. Its
 * toolbar switches new-mail watching on and off. The close box only hides it; only an unload by
 * code lets it close.
 */
#include "PelorinOutlook/forms/main_form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "PelorinCommon/icon_handle.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/contact_list.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/main_form_pictures.h"
#include "PelorinOutlook/forms/start_filtering_form.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/setup_guide.h"
#include "PelorinOutlook/host/skip_errors.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/gui/tree_view.h"
#include "ui_main_form.h"

namespace {

// The tray icon's mouse messages arrive as this window message.
constexpr unsigned kTrayCallbackMessage = 512;
constexpr int kRightButtonUp = 517;
// Room left for a page to the right of the tree pane (6700 twips).
constexpr int kPageRoom = 447;

}  // namespace

MainForm& MainForm::instance() {
    return *gui::Load<MainForm>();
}

bool MainForm::exists() {
    return gui::Loaded<MainForm>() != nullptr;
}

void MainForm::unload() {
    gui::Unload<MainForm>();
}

MainForm::MainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()) {
    ui->setupUi(this);
    setWindowIcon(pictures::ProgramIcon());
    // Neither timer is started here: 500 ms for the mail queue, 1000 ms for the watched-folder
    // scan.
    FilterTimer = new QTimer(this);
    FilterTimer->setObjectName(QStringLiteral("FilterTimer"));
    FilterTimer->setInterval(500);
    OldFilterTimer = new QTimer(this);
    OldFilterTimer->setObjectName(QStringLiteral("OldFilterTimer"));
    OldFilterTimer->setInterval(1000);
    connect(FilterTimer, &QTimer::timeout, this, [] { host::ProcessMailQueue(); });
    connect(OldFilterTimer, &QTimer::timeout, this, [] { host::ScanWatchedFolders(); });

    connect(ui->cmdRun, &QAction::triggered, this, &MainForm::cmdRun_Click);
    connect(ui->cmdLog, &QAction::triggered, this, &MainForm::cmdLog_Click);
    connect(ui->cmdOnline, &QAction::triggered, this, &MainForm::cmdOnline_Click);
    connect(ui->cmdEmail, &QAction::triggered, this, &MainForm::cmdEmail_Click);
    connect(ui->cmdOption, &QAction::triggered, this, &MainForm::cmdOption_Click);
    connect(ui->cmdStart, &QAction::triggered, this, &MainForm::cmdStart_Click);
    connect(ui->cmdStop, &QAction::triggered, this, &MainForm::cmdStop_Click);
    // A click and an activation (Enter or double-click) run the same handler.
    connect(ui->MenuTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { MenuTree_NodeClick(item); });
    connect(ui->MenuTree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { MenuTree_NodeClick(item); });
    Form_Load();
}

MainForm::~MainForm() {
    // The native window and the icon exist only if hWnd() or iconHandle() was called; each is
    // destroyed here only then.
    if (hWnd_) platform::DestroyWindow(hWnd_);
    if (icon_) pelorin::DestroyIconHandle(icon_);
}

void MainForm::Form_Load() {
    MenuIconList = pictures::ToolbarFaces();
    TreeIconList = pictures::TreeImages();
    ui->MenuTree->setIconSize(QSize(16, 16));
    // The last argument is an index into TreeIconList; addNode also gives each root the image at
    // index 1 for its selected state.
    addNode({}, QStringLiteral("M_Filter"), QStringLiteral("필터설정"), 2);
    addNode(QStringLiteral("M_Filter"), QStringLiteral("M_Filter_Grade"),
            QStringLiteral("온라인필터"), 3);
    addNode(QStringLiteral("M_Filter"), QStringLiteral("M_Filter_Email"),
            QStringLiteral("친구/스패머"), 3);
    addNode(QStringLiteral("M_Filter"), QStringLiteral("M_Filter_Private"),
            QStringLiteral("개인필터"), 3);
    addNode(QStringLiteral("M_Filter"), QStringLiteral("M_Filter_Special"),
            QStringLiteral("특수필터"), 3);
    addNode(QStringLiteral("M_Filter"), QStringLiteral("M_Filter_Process"),
            QStringLiteral("스팸처리"), 3);
    // Only the filter group starts open.
    node(QStringLiteral("M_Filter"))->setExpanded(true);
    addNode({}, QStringLiteral("M_Option"), QStringLiteral("환경설정"), 2);
    addNode(QStringLiteral("M_Option"), QStringLiteral("M_Option_Inspec"),
            QStringLiteral("감시폴더"), 5);
    addNode(QStringLiteral("M_Option"), QStringLiteral("M_Option_Spam"), QStringLiteral("스팸폴더"),
            5);
    addNode(QStringLiteral("M_Option"), QStringLiteral("M_Option_Warn"), QStringLiteral("경고메일"),
            5);
    addNode({}, QStringLiteral("M_Etc"), QStringLiteral("기타"), 2);
    addNode(QStringLiteral("M_Etc"), QStringLiteral("M_Etc_Guide"), QStringLiteral("시작가이드"),
            6);
    addNode(QStringLiteral("M_Etc"), QStringLiteral("M_Etc_Help"), QStringLiteral("도움말"), 6);
}

QTreeWidgetItem* MainForm::addNode(const QString& parentKey, const QString& key,
                                   const QString& text, int image) {
    QTreeWidgetItem* item = gui::treeview::AddNode(ui->MenuTree, parentKey, key, text);
    // When AddNode gives no item, nothing is styled and null is passed on.
    if (!item) return nullptr;
    QIcon icon(TreeIconList.value(image));
    if (!item->parent()) {
        // Root nodes are bold and show the open folder while selected.
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        icon.addPixmap(TreeIconList.value(1), QIcon::Selected);
    }
    item->setIcon(0, icon);
    return item;
}

QTreeWidgetItem* MainForm::node(const QString& key) const {
    return gui::treeview::NodeByKey(ui->MenuTree, key);
}

platform::HWND MainForm::hWnd() {
    // Created on the first call; later calls return the same handle.
    if (!hWnd_) {
        // The callback can outlive the form; once the form is gone, the QPointer is null and
        // messages are ignored.
        QPointer<MainForm> self(this);
        hWnd_ = platform::RegisterWindow([self](unsigned message, platform::WPARAM,
                                                platform::LPARAM lParam) -> platform::LRESULT {
            if (self && message == kTrayCallbackMessage) self->Form_MouseMove(int(lParam));
            return 0;
        });
    }
    return hWnd_;
}

int32_t MainForm::iconHandle() {
    // Built once from the window icon set in the constructor; later calls return the same handle.
    if (!icon_) icon_ = pelorin::CreateIconHandle(windowIcon());
    return icon_;
}

QMenu* MainForm::trayMenu() const {
    return ui->TrayMenu;
}

void MainForm::Form_MouseMove(int message) {
    // Only the right button's release opens the menu; a left click does nothing.
    if (message == kRightButtonUp) ui->TrayMenu->popup(QCursor::pos());
}

void MainForm::cmdRun_Click() {
    gui::ShowModal(gui::Load<forms::StartFilteringForm>());
}

void MainForm::cmdLog_Click() {
    host::SkipErrors([] {
        auto* log = gui::Load<forms::FilterResultForm>();
        log->show();
        log->raise();
        log->activateWindow();
    });
}

void MainForm::cmdOnline_Click() {
    settings::ShowPageCentred(QStringLiteral("M_Filter_Grade"));
}

void MainForm::cmdEmail_Click() {
    settings::ShowPageCentred(QStringLiteral("M_Filter_Email"));
}

void MainForm::cmdOption_Click() {
    settings::ShowPageCentred(QStringLiteral("M_Option"));
}

void MainForm::cmdStart_Click() {
    // The two buttons are kept opposite, so only the action that changes the state is enabled.
    engine::NewMailWatch = vb::True;
    ui->cmdStart->setEnabled(false);
    ui->cmdStop->setEnabled(true);
}

void MainForm::cmdStop_Click() {
    engine::NewMailWatch = vb::False;
    ui->cmdStart->setEnabled(true);
    ui->cmdStop->setEnabled(false);
}

void MainForm::SelectTreeMenu(const QString& key) {
    // Collapses every node first; MenuTree_NodeClick then expands the chosen one.
    for (QTreeWidgetItemIterator it(ui->MenuTree); *it; ++it) (*it)->setExpanded(false);
    if (QTreeWidgetItem* item = node(key)) {
        MenuTree_NodeClick(item);
        ui->MenuTree->setCurrentItem(item);
    }
}

void MainForm::MenuTree_NodeClick(QTreeWidgetItem* item) {
    if (!item) return;
    const QString key = gui::treeview::KeyOf(item);
    if (key == QLatin1String("M_Option") || key == QLatin1String("M_Etc")) item->setExpanded(true);
    if (key == QLatin1String("M_Etc_Guide")) {
        ShowGuideForm();
    } else if (key != QLatin1String("M_Etc") && key != QLatin1String("M_Etc_Help")) {
        // The settings pages' own tree names the watched folders in full.
        const QString pageKey =
            key == QLatin1String("M_Option_Inspec") ? QStringLiteral("M_Option_Inspector") : key;
        // A key with no page loads nothing and shows nothing.
        if (QWidget* page = settings::LoadPage(pageKey)) ShowForm(page);
    }
    // The clicked node is expanded in every case, the guide and help included.
    item->setExpanded(true);
}

void MainForm::ShowForm(QWidget* form) {
    if (!form) return;
    host::SkipErrors([&] {
        // Centred only when it first becomes visible, with kPageRoom left free for the page: with
        // a 1920-pixel-wide screen and a 400-pixel frame, x = (1920 - 447 - 400) / 2 = 536.
        if (!isVisible()) {
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            move((screen.width() - kPageRoom - frameGeometry().width()) / 2,
                 (screen.height() - frameGeometry().height()) / 2);
            show();
        }
    });
    host::SkipErrors([&] {
        // Before another page takes its place, the previous page gets its cmdOK_Click called by
        // name; a page without that method ignores the call.
        if (CurrentPage && CurrentPage != form && CurrentPage->objectName() != form->objectName())
            QMetaObject::invokeMethod(CurrentPage, "cmdOK_Click", Qt::DirectConnection);
    });
    host::SkipErrors([&] {
        // The page sits against the main frame's right edge, with their tops aligned.
        form->move(frameGeometry().right() + 1, frameGeometry().top());
        form->show();
    });
    // Recorded even if showing the page failed, so the next switch still reaches this page.
    CurrentPage = form;
}

void MainForm::GetOutlookContactList(QListWidget* EmailList) {
    forms::FillContactList(EmailList);
}

void MainForm::ShowGuideForm() {
    host::RunSetupGuide(this);
}

void MainForm::EnabledPelorin(bool flag) {
    setEnabled(flag);
    // The open page follows the main form, so neither takes input while the other is disabled.
    if (CurrentPage) CurrentPage->setEnabled(flag);
}

void MainForm::HideMainForm() {
    host::SkipErrors([&] {
        if (CurrentPage) CurrentPage->close();
    });
    hide();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // An unload by code lets the close go through and forgets the page, without closing it.
    if (gui::UnloadModeOf(this) == gui::vbFormCode) {
        CurrentPage = nullptr;
        event->accept();
        return;
    }
    // The close box only hides the form: its timers and the tray keep working.
    HideMainForm();
    CurrentPage = nullptr;
    // Ignoring the event keeps the form alive, so its timers and tray window go on working.
    event->ignore();
}
