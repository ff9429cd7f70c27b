#include "PelorinOutlook/forms/friend_form.h"

#include <filesystem>
#include <system_error>

#include "PelorinCommon/native_exports.h"
#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "platform/core/paths.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"
#include "ui_friend_form.h"

namespace forms {
namespace {

constexpr uint8_t kFriendFlag = 1;
// The address-book export fills at most this many bytes of an address.
constexpr int32_t kAddressBufferSize = 80;

}  // namespace

FriendForm::FriendForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FriendForm>()) {
    ui->setupUi(this);
    connect(ui->cmdClose, &PelorinControl::PLImageButton::Click, this, &FriendForm::cmdClose_Click);
    // The native library is found by name in the add-in's folder.
    std::error_code ec;
    std::filesystem::current_path(platform::paths::appDir(), ec);
    LoadAddressBook();
}

FriendForm::~FriendForm() = default;

QListWidget* FriendForm::lbEmailList() const {
    return ui->lbEmailList;
}

void FriendForm::LoadAddressBook() {
    ui->lbEmailList->clear();
    native::ForEachWabEmail(kAddressBufferSize, [this](const QString& address) {
        // Identical texts once; a difference in letter case is another address.
        if (ui->lbEmailList->findItems(address, Qt::MatchExactly | Qt::MatchCaseSensitive)
                .isEmpty())
            ui->lbEmailList->addItem(address);
    });
}

void FriendForm::ShowGuide(PelorinEmail* list) {
    list_ = list;
    ui->tbDomain->setFocus();
    // Nobody to answer (no display): closed by its frame, which adds nothing.
    gui::ShowModal(this, QDialog::Rejected);
    list_ = nullptr;
    UnloadLater(this);
}

void FriendForm::AddListToFriends() {
    for (int n = 0; n < ui->lbEmailList->count(); ++n) {
        try {
            list_->AddEmailData(ui->lbEmailList->item(n)->text(), kFriendFlag, 0);
        } catch (const std::exception& e) {
            vb::recordError(e);
        }
    }
}

void FriendForm::cmdClose_Click() {
    if (list_) {
        AddListToFriends();
        try {
            list_->AddEmailData(ui->tbDomain->text(), kFriendFlag, 0);
        } catch (const std::exception& e) {
            vb::recordError(e);
        }
    }
    accept();
}

}  // namespace forms
