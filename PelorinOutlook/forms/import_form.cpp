/*
 * Fills a candidate list from one source and copies the candidates the user selects into the list
 * view given by SetListView. cmdImport_Click clears the list and switches on cbSelect's item data.
 * The address book comes through the native export's callback. A folder is walked mail by mail
 * with DoEvents between mails, so the stop mark, Escape or the close box can clear running_ and
 * end the walk. While running_ is set, reject and closeEvent only stop the walk, and every
 * finished closing passes through done(), which drops the target and schedules the unload.
 */
#include "PelorinOutlook/forms/import_form.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <filesystem>
#include <system_error>

#include "PelorinCommon/native_exports.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "PelorinOutlook/lists/email_list_module.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/core/paths.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_import_form.h"

namespace forms {
namespace {

// The address-book export fills at most this many bytes of an address.
constexpr int32_t kAddressBufferSize = 80;

}  // namespace

ImportForm::ImportForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::ImportForm>()) {
    ui->setupUi(this);
    const char* sources[] = {"<--- 가져올 이메일을 선택하세요 --->", "윈도우 주소록",
                             "Outlook 받은 편지함", "Outlook 지운 편지함"};
    // The item data is the Source value that cmdImport_Click switches on; the prompt at index 0
    // carries NoSource and imports nothing.
    for (int i = 0; i < 4; ++i) ui->cbSelect->addItem(QString::fromUtf8(sources[i]), i);
    ui->pbImport->hide();
    ui->lbEnd->hide();
    // lbEnd is a label with no click signal, so eventFilter turns its mouse release into
    // lbEnd_Click.
    ui->lbEnd->installEventFilter(this);
    connect(ui->cmdImport, &PelorinControl::PLImageButton::Click, this,
            &ImportForm::cmdImport_Click);
    connect(ui->cmdAll, &PelorinControl::PLImageButton::Click, this, &ImportForm::cmdAll_Click);
    connect(ui->cmdInsert, &PelorinControl::PLImageButton::Click, this,
            &ImportForm::cmdInsert_Click);
    connect(ui->cmdClose, &PelorinControl::PLImageButton::Click, this, &ImportForm::cmdClose_Click);
    // The native library is found by name in the add-in's folder.
    std::error_code ec;
    // The error code swallows a failure: construction goes on with the current folder unchanged.
    std::filesystem::current_path(platform::paths::appDir(), ec);
    ui->cbSelect->setCurrentIndex(0);
}

ImportForm::~ImportForm() = default;

QListWidget* ImportForm::lbEmailList() const {
    return ui->lbEmailList;
}

void ImportForm::SetListView(uint8_t flag, QTreeWidget* list) {
    flag_ = flag;
    target_ = list;
}

void ImportForm::AddImportEmail(const QString& email) {
    if (vb::Trim(email).isEmpty()) return;
    for (int n = 0; n < ui->lbEmailList->count(); ++n)
        if (vb::StrComp(ui->lbEmailList->item(n)->text(), email, vb::Compare::Text) == 0) return;
    ui->lbEmailList->addItem(email);
}

void ImportForm::cmdImport_Click() {
    // Guards against a second import starting while a folder walk is still pumping events.
    if (running_) return;
    ui->lbEmailList->clear();
    switch (ui->cbSelect->currentData().toInt()) {
        case AddressBook:
            ImportFromWab();
            break;
        case InboxFolder:
            ImportFromFolder(mailclient::model::olFolderInbox);
            break;
        case DeletedItemsFolder:
            ImportFromFolder(mailclient::model::olFolderDeletedItems);
            break;
        default:
            break;
    }
}

void ImportForm::ImportFromWab() {
    native::ForEachWabEmail(kAddressBufferSize,
                            [this](const QString& address) { AddImportEmail(address); });
}

void ImportForm::setWalking(bool walking) {
    // Everything but the stop mark waits while a folder is walked.
    for (QWidget* control :
         {static_cast<QWidget*>(ui->cbSelect), static_cast<QWidget*>(ui->cmdImport),
          static_cast<QWidget*>(ui->lbEmailList), static_cast<QWidget*>(ui->cmdAll),
          static_cast<QWidget*>(ui->cmdInsert), static_cast<QWidget*>(ui->cmdClose)})
        control->setEnabled(!walking);
    ui->pbImport->setVisible(walking);
    ui->lbEnd->setVisible(walking);
}

void ImportForm::ImportFromFolder(int defaultFolder) {
    std::shared_ptr<mailclient::model::Items> items;
    int count = 0;
    try {
        // Without the Outlook session nothing is imported, and the list stays cleared.
        if (!engine::OutlookNameSpace) return;
        items = engine::OutlookNameSpace->GetDefaultFolder(defaultFolder)->Items();
        count = items->Count();
    } catch (const std::exception& e) {
        // A folder that cannot be reached leaves an empty list; setWalking has not run yet, so the
        // controls stay enabled.
        vb::recordError(e);
        return;
    }
    setWalking(true);
    // Set before the loop because the loop condition reads it; lbEnd_Click, reject and closeEvent
    // clear it to stop the walk.
    running_ = true;
    ui->pbImport->setMaximum(count);
    ui->pbImport->setValue(0);
    PLMapiMessage reader;
    // From the newest end, so the walk is not thrown off by mail arriving meanwhile.
    for (int m = count; m >= 1 && running_; --m) {
        // The bar counts mails already done: with count 10, mail 10 shows 0 and mail 1 shows 9.
        ui->pbImport->setValue(count - m);
        try {
            if (reader.GetMailInfo(items->Item(m))) {
                AddImportEmail(reader.FromEmail);
                // Released only when the read succeeded; on failure there is nothing to release.
                reader.ReleaseMailInfo();
            }
        } catch (const std::exception& e) {
            vb::recordError(e);
            // Released in the failure path too, so the one reader can be reused for the next mail.
            reader.ReleaseMailInfo();
        }
        // The only point where a stop request can arrive; the loop head then sees running_
        // cleared.
        gui::DoEvents();
    }
    running_ = false;
    setWalking(false);
}

void ImportForm::lbEnd_Click() {
    running_ = false;
}

bool ImportForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lbEnd && event->type() == QEvent::MouseButtonRelease) {
        lbEnd_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ImportForm::cmdAll_Click() {
    ui->lbEmailList->selectAll();
}

void ImportForm::cmdInsert_Click() {
    if (target_) {
        // Refusals (format, already in the list) are skipped without a word.
        for (int n = ui->lbEmailList->count() - 1; n >= 0; --n) {
            QListWidgetItem* item = ui->lbEmailList->item(n);
            // Runs from the bottom up and skips unselected items.
            if (item->isSelected()) lists::AddEmailItem(flag_, item->text(), target_, false);
        }
    }
    // Cleared here, before accept, so the list view is no longer held once the dialog starts
    // closing.
    target_ = nullptr;
    accept();
}

void ImportForm::cmdClose_Click() {
    target_ = nullptr;
    reject();
}

void ImportForm::reject() {
    if (running_) {
        // The first Escape during a walk only stops it; the next one closes the dialog.
        running_ = false;
        return;
    }
    target_ = nullptr;
    QDialog::reject();
}

void ImportForm::done(int result) {
    target_ = nullptr;
    QDialog::done(result);
    // Runs after every accept or reject, since both end in done().
    UnloadLater(this);
}

void ImportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->cbSelect->setFocus();
}

void ImportForm::closeEvent(QCloseEvent* event) {
    // Closing during a folder walk ends the walk first; the dialog stays.
    if (running_) {
        running_ = false;
        // Ignoring the event keeps the dialog open; the walk stops at its next mail.
        event->ignore();
        return;
    }
    target_ = nullptr;
    QDialog::closeEvent(event);
}

}  // namespace forms
