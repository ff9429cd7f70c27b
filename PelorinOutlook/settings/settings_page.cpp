#include "PelorinOutlook/settings/settings_page.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QShortcut>
#include <QTreeWidget>

#include "PelorinCommon/pelorin_util.h"
#include "PelorinCommon/save_failures.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/server_info.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "platform/gui/form_list.h"
#include "platform/gui/tree_view.h"
#include "ui_settings_frame.h"

namespace settings {
namespace {

using PelorinControl::PLImageButton;

// Pictures of MainForm's TreeIconList: an open and a closed folder for the
// roots.
constexpr int kRootSelectedImage = 1;

QPixmap mainPicture() {
    if (host::Util) return host::Util->GetMainPicture();
    PelorinUtil util;
    return util.GetMainPicture();
}

// The widgets inside `area` that Tab reaches, in the focus chain's order.
QList<QWidget*> focusChainInside(QWidget* start, QWidget* area) {
    QList<QWidget*> chain;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) chain << w;
    return chain;
}

}  // namespace

SettingsPage::SettingsPage(const QString& key, int optionFormId, QWidget* parent)
    : QWidget(parent, Qt::Window), frame_(std::make_unique<Ui::SettingsFrame>()), key_(key) {
    frame_->setupUi(this);
    if (optionFormId >= 0 && optionFormId < forms::OptionFormCount) {
        registration_ = std::make_unique<forms::OptionFormRegistration>(
            static_cast<forms::OptionFormId>(optionFormId),
            forms::OptionFormHook{this, [this] { return isVisible(); }, [this] { cmdOK_Click(); }});
    }
    connect(frame_->cmdOK, &PLImageButton::Click, this, &SettingsPage::cmdOK_Click);
    connect(frame_->cmdCancel, &PLImageButton::Click, this, &SettingsPage::cmdCancel_Click);
    connect(frame_->cmdGuide, &PLImageButton::Click, this, &SettingsPage::cmdGuide_Click);
    connect(frame_->cmdHelp, &PLImageButton::Click, this, &SettingsPage::cmdHelp_Click);
    connect(frame_->cmdCop, &PLImageButton::Click, this, &SettingsPage::cmdCop_Click);
    connect(frame_->cmdUpdate, &PLImageButton::Click, this, &SettingsPage::cmdUpdate_Click);
    connect(frame_->lbNotice, &QLabel::linkActivated, this, [this] { lbNotice_Click(); });
    connect(frame_->MenuTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { MenuTree_NodeClick(node); });
    // Return on a node opens it as a click does, and goes no further (not
    // to the window's OK).
    frame_->MenuTree->installEventFilter(this);
}

SettingsPage::~SettingsPage() = default;

bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_->MenuTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MenuTree_NodeClick(frame_->MenuTree->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SettingsPage::pageArea() const {
    return frame_->tabFrame;
}

QTreeWidget* SettingsPage::menuTree() const {
    return frame_->MenuTree;
}

void SettingsPage::LoadFrame() {
    MakeTreeMenu();
    // The page's .ui names itself tabFrame and carries the window's texts.
    QWidget* area = pageArea();
    // The window is named after its class (without the name space), as the
    // page forms are.
    setObjectName(QString::fromLatin1(metaObject()->className()).section(u':', -1));
    area->setObjectName(QStringLiteral("tabFrame"));
    setWindowTitle(area->windowTitle());
    frame_->lbTitle->setText(area->property("Title").toString());
    const QString second = area->property("Title2").toString();
    frame_->lbTitle2->setText(second);
    frame_->lbTitle2->setVisible(!second.isEmpty());
    if (area->property("NoCancel").toBool()) {
        delete frame_->cmdCancel;
        frame_->cmdCancel = nullptr;
        // Escape still closes the page without storing, as on every page.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &SettingsPage::cmdCancel_Click);
    }
    // The background picture of every page.
    picture_ = mainPicture();
    frame_->frmHelp->setBackgroundRole(QPalette::Base);
    frame_->Image1->setPixmap(MainForm::instance().windowIcon().pixmap(32, 32));
    frame_->Image2->setPixmap(MainForm::instance().TreeIconList.value(6));

    // Tab goes from the tree through the page's controls to the buttons.
    QWidget* previous = frame_->MenuTree;
    for (QWidget* w : focusChainInside(frame_->MenuTree, area)) {
        setTabOrder(previous, w);
        previous = w;
    }
    setTabOrder(previous, frame_->cmdOK);

    // Every page opens as large as the largest one, so a switch of pages
    // looks like one window.
    resize(PageWindowSize(sizeHint()));
    pictureHeight_ = height();
}

void SettingsPage::MakeTreeMenu() {
    QTreeWidget* tree = frame_->MenuTree;
    const auto& images = MainForm::instance().TreeIconList;
    tree->setIconSize(QSize(16, 16));
    tree->clear();
    for (const PageNode& node : PageNodes()) {
        QTreeWidgetItem* item = gui::treeview::AddNode(tree, node.parentKey, node.key, node.text);
        if (!item) continue;
        QIcon icon(images.value(node.image));
        if (node.parentKey.isEmpty()) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
            icon.addPixmap(images.value(kRootSelectedImage), QIcon::Selected);
        }
        item->setIcon(0, icon);
    }
    for (const PageNode& node : PageNodes())
        if (node.parentKey.isEmpty())
            if (QTreeWidgetItem* root = gui::treeview::NodeByKey(tree, node.key))
                root->setExpanded(true);
    SelectTreeMenu(key_);
}

void SettingsPage::SelectTreeMenu(const QString& key) {
    gui::treeview::SelectNode(frame_->MenuTree, key);
}

void SettingsPage::MenuTree_NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    const QString key = gui::treeview::KeyOf(node);
    QWidget* other = LoadPage(key);
    if (!other || other == this) return;
    // The new page loads from the settings before this one stores its own.
    other->move(pos());
    other->resize(size());
    other->show();
    other->raise();
    other->activateWindow();
    cmdOK_Click();
}

void SettingsPage::cmdOK_Click() {
    // A page already closed and waiting to go stores nothing again.
    if (property(kUnloadingPage).toBool()) return;
    {
        pelorin::SaveFailureBox failures;
        StoreControls();
        WriteStored();
    }
    unload();
}

void SettingsPage::cmdCancel_Click() {
    unload();
}

void SettingsPage::AutoClose() {
    unload();
}

void SettingsPage::cmdGuide_Click() {
    cmdOK_Click();
    MainForm::instance().ShowGuideForm();
}

void SettingsPage::cmdHelp_Click() {
    engine::ShowHelpFile();
}

void SettingsPage::cmdCop_Click() {
    host::OpenSpamReportPage();
}

void SettingsPage::cmdUpdate_Click() {
    host::CheckForUpdate();
}

void SettingsPage::lbNotice_Click() {
    host::ShowServerNotice();
}

void SettingsPage::closeEvent(QCloseEvent* event) {
    if (gui::UnloadModeOf(this) == gui::vbFormControlMenu) unload();
    event->accept();
}

void SettingsPage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter painter(this);
    const int drawn = pictureHeight_ > 0 ? pictureHeight_ : height();
    painter.drawPixmap(QRect(0, 0, width(), drawn), picture_);
    // Below it, a taller window continues the picture's last row.
    if (height() > drawn)
        painter.drawPixmap(QRect(0, drawn, width(), height() - drawn), picture_,
                           QRect(0, picture_.height() - 1, picture_.width(), 1));
}

void SettingsPage::showBesideMainForm() {
    MainForm& main = MainForm::instance();
    if (!main.isVisible()) main.show();
    if (!isVisible()) show();
}

void SettingsPage::unload() {
    // Called from the page's own buttons too: the page goes once the event
    // that called it is done; until then it is hidden.
    registration_.reset();
    setProperty(kUnloadingPage, true);
    forms::UnloadLater(this);
}

}  // namespace settings
