/*
 * Composes a friend or spammer list entry from one sender's address and name, writing the user's
 * choices back through the reference fields of Options. SetEmailInfo stores the data and reloads
 * the form. The name box recomposes the text when clicked, and cmdInsert composes it once more
 * from the final choices, saves the options and accepts.
 */
#include "PelorinOutlook/forms/add_sender_form.h"

#include "PelorinCommon/check_box_value.h"
#include "PelorinOutlook/engine/settings.h"
#include "platform/vb/vb.h"
#include "ui_add_sender_form.h"

namespace forms {

AddSenderForm::AddSenderForm(const QString& caption, const QString& title, Options options,
                             QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::AddSenderForm>()), options_(options) {
    ui->setupUi(this);
    setWindowTitle(caption);
    ui->lbTitle->setText(title);
    connect(ui->cmdInsert, &PelorinControl::PLImageButton::Click, this,
            &AddSenderForm::cmdInsert_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &AddSenderForm::cmdCancel_Click);
    connect(ui->cbName, &QCheckBox::clicked, this, &AddSenderForm::ComposeEntry);
    Form_Load();
}

AddSenderForm::~AddSenderForm() = default;

QRadioButton* AddSenderForm::optFormat(int index) const {
    return index == 0 ? ui->optFormat_0 : ui->optFormat_1;
}

void AddSenderForm::Form_Load() {
    ui->lbEmail->setText(u'[' + email_ + u']');
    ui->lbDomain->setText(u'[' + domain_ + u']');
    ui->lbName->setText(u'[' + name_ + u']');
    // Any stored format other than 1 selects the whole address.
    optFormat(options_.format == 1 ? 1 : 0)->setChecked(true);
    optFormat(options_.format == 1 ? 1 : 0)->setFocus();
    DataModule::SetCheckValue(ui->cbName, options_.withName);
    // Reset on every load, so a SetEmailInfo after a close also clears an earlier acceptance.
    accepted_ = vb::False;
    ComposeEntry();
}

void AddSenderForm::SetEmailInfo(const QString& email, const QString& name) {
    email_ = email;
    name_ = name;
    const qsizetype at = email.indexOf(u'@');
    // The domain part keeps the "@": it runs from the first one to the end.
    domain_ = at < 0 ? email : email.mid(at);
    Form_Load();
}

void AddSenderForm::ComposeEntry() {
    entryText_ = ui->optFormat_0->isChecked() ? email_ : domain_;
    // With the name ticked, the entry is the name, a comma, then the address or the domain part.
    if (DataModule::GetCheckValue(ui->cbName) != vb::False) entryText_ = name_ + u',' + entryText_;
}

void AddSenderForm::cmdInsert_Click() {
    options_.format = ui->optFormat_0->isChecked() ? 0 : 1;
    options_.withName = DataModule::GetCheckValue(ui->cbName);
    // Stored inverted: ticking cbDontAsk sets ask to False.
    options_.ask = DataModule::GetCheckValue(ui->cbDontAsk) != vb::False ? vb::False : vb::True;
    engine::SaveUIOptions();
    ComposeEntry();
    accepted_ = vb::True;
    accept();
}

void AddSenderForm::cmdCancel_Click() {
    accepted_ = vb::False;
    reject();
}

}  // namespace forms
