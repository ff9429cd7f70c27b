/*
 * Builds the friend and spammer page. Two EmailListTab objects drive the page's two list views.
 * Each tab is given the other tab's view, so an address added on one tab leaves the other. Both
 * views are then filled from the address list. Edits reach the list object through the tabs at
 * once, and only WriteStored saves it, and only when the list is published.
 */
#include "PelorinOutlook/settings/email_filter_form.h"

#include <QLabel>

#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/lists/email_list_module.h"
#include "PelorinOutlook/settings/email_list_tab.h"
#include "platform/gui/twips.h"
#include "platform/gui/window_placement.h"
#include "ui_email_filter_form.h"

namespace settings {

EmailFilterForm::EmailFilterForm()
    : SettingsPage(QStringLiteral("M_Filter_Email"), forms::EmailFilterFormId),
      ui(std::make_unique<Ui::EmailFilterForm>()) {
    ui->setupUi(pageArea());
    // setupUi must run first, because each tab looks up its controls by name under this page. The
    // friends tab (flag 1, prefix FR) gets the spammers' view as its other list.
    friends_ = new EmailListTab(1, this, ui->lvSPList,
                                {QStringLiteral("친구를 찾지 못했습니다."),
                                 QStringLiteral("통과 횟수를 초기화 하시겠습니까?"),
                                 QStringLiteral("친구목록메뉴"), QStringLiteral("FR")});
    spammers_ = new EmailListTab(0, this, ui->lvFRList,
                                 {QStringLiteral("스패머를 찾지 못했습니다."),
                                  QStringLiteral("차단 횟수를 초기화 하시겠습니까?"),
                                  QStringLiteral("스패머목록메뉴"), QStringLiteral("SP")});
    connect(ui->lbFriendDetailHelp, &QLabel::linkActivated, this, [this] { ShowDetailHelp(); });
    connect(ui->lbSPDetailHelp, &QLabel::linkActivated, this, [this] { ShowDetailHelp(); });
    LoadFrame();
    lists::LoadEmailList(1, ui->lvFRList);
    lists::LoadEmailList(0, ui->lvSPList);
    ui->FilterTab->setCurrentIndex(0);
}

EmailFilterForm::~EmailFilterForm() {
    // The views go; the list object keeps every entry.
    ui->lvFRList->clear();
    ui->lvSPList->clear();
}

// The page's edits are in the list already: OK writes "email.dat".
void EmailFilterForm::StoreControls() {}

void EmailFilterForm::WriteStored() {
    if (engine::UserEmailList) engine::UserEmailList->SaveEmailFile();
}

void EmailFilterForm::ShowPage(int16_t page) {
    ui->FilterTab->setCurrentIndex(page);
    showBesideMainForm();
}

void EmailFilterForm::ShowDetailHelp() {
    if (!host::Util) return;
    // The page's corner as the window system has it (pos() can lack the frame).
    const QPoint at = gui::WindowFrame(this).topLeft();
    // Pixels become twips, and 500 twips are added on each axis. For example, at x = 100 px and 15
    // twips per pixel the help is placed at 2000.
    host::Util->ShowFriendHelp(float(at.x() * gui::TwipsPerPixelX() + 500),
                               float(at.y() * gui::TwipsPerPixelY() + 500));
}

}  // namespace settings
