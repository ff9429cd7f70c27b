#include "PelorinOutlook/forms/mail_info_form.h"

#include <QCloseEvent>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/mail_marks.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "mailclient/model/item.h"
#include "mailclient/model/user_properties.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"
#include "ui_mail_info_form.h"

namespace forms {
namespace {

const QString kNoInformation = QStringLiteral("정상메일이거나 정보를 표시할 수 없습니다.");
const QString kNoProcessing = QStringLiteral("처리없음");
const QString kOnlineFilterName = QStringLiteral("온라인필터");

// The text of a user property; empty when the mail has none.
QString propertyText(const std::shared_ptr<mailclient::model::Item>& mail, const char* name) {
    auto property = mail->UserProperties()->Find(QString::fromLatin1(name));
    return property ? property->Value().toString() : QString();
}

struct ProcessingText {
    QString text;
    bool undoable;
};

// What the stored "PelorinChange" value (option + 1) says was done.
ProcessingText processingOf(int32_t change) {
    switch (change) {
        case engine::ProcessHideHtmlImages + 1:
            return {QStringLiteral("HTML안의이미지감춤(복구가능)"), true};
        case engine::ProcessDeleteAttachments + 1:
            return {QStringLiteral("첨부파일삭제(파일복구불가능)"), false};
        case engine::ProcessDeleteContent + 1:
            return {QStringLiteral("메일원본삭제(복구불가능)"), false};
        default:
            return {kNoProcessing, false};
    }
}

}  // namespace

MailInfoForm::MailInfoForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::MailInfoForm>()) {
    ui->setupUi(this);
    // The close box unloads the form, as its close button does.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdRepair, &PelorinControl::PLImageButton::Click, this,
            &MailInfoForm::cmdRepair_Click);
    connect(ui->cmdClose, &PelorinControl::PLImageButton::Click, this,
            &MailInfoForm::cmdClose_Click);
    ui->cmdRepair->setEnabled(false);
    // The undo exists only for the image renaming, which the oldest client lacks.
    ui->cmdRepair->setVisible(engine::IsOutlook2000 == vb::False);
}

MailInfoForm::~MailInfoForm() = default;

void MailInfoForm::showStartTexts() {
    ui->tbSubject->clear();
    ui->tbFrom->clear();
    ui->tbTo->clear();
    ui->tbFilter->setText(kNoInformation);
    ui->tbComment->setText(kNoInformation);
    ui->lbProcess->setText(kNoProcessing);
    ui->cmdRepair->setEnabled(false);
}

void MailInfoForm::ShowMailInfo(const std::shared_ptr<mailclient::model::Item>& mail) {
    mail_ = mail;
    PLMapiMessage reader;
    bool opened = false;
    vb::SkipErrors([&] { opened = mail_ && reader.GetMailInfo(mail_); });
    if (!opened) {
        mail_.reset();
        return;
    }
    // A second call while the form is open shows this mail only, not what the
    // last one left behind.
    showStartTexts();
    vb::SkipErrors([&] { ui->tbSubject->setText(mail_->Subject()); });
    vb::SkipErrors([&] { ui->tbFrom->setText(reader.FromName + " [" + reader.FromEmail + "]"); });
    vb::SkipErrors([&] { ui->tbTo->setText(reader.toName + " [" + reader.toEmail + "]"); });
    vb::SkipErrors([&] {
        const QString filter = propertyText(mail_, engine::kFilterProperty);
        if (!filter.isEmpty()) ui->tbFilter->setText(filter);
    });
    vb::SkipErrors([&] {
        const QString comment = propertyText(mail_, engine::kCommentProperty);
        if (comment.isEmpty()) return;
        // The comment of an online-list hit is not shown.
        ui->tbComment->setText(ui->tbFilter->text() == kOnlineFilterName ? QString() : comment);
    });
    vb::SkipErrors([&] {
        const ProcessingText processing = processingOf(engine::ReadChangeMark(mail_));
        ui->lbProcess->setText(processing.text);
        ui->cmdRepair->setEnabled(processing.undoable);
    });
    vb::SkipErrors([&] {
        // Each field shows the start of its text (the name, not the end of
        // the address) when it is longer than the field.
        for (QLineEdit* field : {ui->tbSubject, ui->tbFrom, ui->tbTo, ui->tbFilter, ui->tbComment})
            field->setCursorPosition(0);
        show();
        raise();
        activateWindow();
    });
    reader.ReleaseMailInfo();
}

void MailInfoForm::cmdRepair_Click() {
    if (mail_) {
        engine::ApplyProcessOption(mail_, false, engine::ProcessKeep, QString());
        vb::SkipErrors([&] { mail_->Save(); });
    }
    mail_.reset();
    UnloadLater(this);
}

void MailInfoForm::cmdClose_Click() {
    mail_.reset();
    UnloadLater(this);
}

void MailInfoForm::closeEvent(QCloseEvent* event) {
    // The mail item is held only while the form is loaded.
    mail_.reset();
    QDialog::closeEvent(event);
}

}  // namespace forms
