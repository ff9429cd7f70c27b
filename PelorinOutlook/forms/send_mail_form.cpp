#include "PelorinOutlook/forms/send_mail_form.h"

#include <QCloseEvent>
#include <exception>

#include "PelorinCommon/native_exports.h"
#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "mailclient/model/mail_item.h"
#include "platform/gui/background_call.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_send_mail_form.h"

namespace forms {
namespace {

const QString kNoServer = QStringLiteral(
    "먼저 SMTP 서버정보를 입력하셔야 합니다.\r\n펠로린의 환경설정->경고메일에서 설정하세요");
const QString kSendFailed = QStringLiteral("메일을 보내는데 실패했습니다.");
const QString kSending = QStringLiteral("경고 메일을 보내고 있습니다...");

}  // namespace

SendMailForm::SendMailForm(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::SendMailForm>()),
      send_(new gui::BackgroundCall(this)) {
    ui->setupUi(this);
    connect(send_, &gui::BackgroundCall::finished, this, &SendMailForm::SendFinished);
    // Unloading the window ends it; the form list forgets it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdSend, &PelorinControl::PLImageButton::Click, this, &SendMailForm::cmdSend_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &SendMailForm::cmdCancel_Click);
}

SendMailForm::~SendMailForm() = default;

void SendMailForm::SetMailContent(const QString& senderAddress, const QString& ownAddress,
                                  const QString& sendingHost,
                                  std::shared_ptr<mailclient::model::MailItem> mail) {
    if (IsSending()) {
        raise();
        activateWindow();
        return;
    }
    mail_ = std::move(mail);
    recipient_ = senderAddress;
    warnFrom_ = ownAddress;
    ownAddress_ = ownAddress;
    sendingHost_ = sendingHost;
    ui->tbTo->setText(u'[' + senderAddress + u']');
    ui->tbFrom->setText(u'[' + ownAddress + u']');
    ui->cbDontAsk->setChecked(false);

    if (engine::Option_Mail_Default != 0) {
        // The user name is replaced, the domain stays; without "@" this
        // raises run-time error 5 as the text function does.
        warnFrom_ =
            QStringLiteral("MAILER-DAEMON") + vb::Mid(ownAddress, vb::InStr(ownAddress, "@"));
        ui->tbFrom->setText(warnFrom_);
        SetErrorMail();
    } else {
        MailStatus();
    }
    show();
    raise();
    activateWindow();
}

void SendMailForm::MailStatus() {
    PLMapiMessage reader;
    reader.GetMailInfo(mail_);
    ui->tbSubject->setText(engine::WarnMailSubject);
    QString content = engine::WarnMailBody;
    if (engine::Option_Warn_Inner != vb::False && mail_) {
        content += vb::vbCrLf + vb::vbCrLf +
                   QStringLiteral("-----------------------------------------------") + vb::vbCrLf +
                   QStringLiteral("  보낸이 : ") + reader.FromName + vb::vbCrLf +
                   QStringLiteral("  제목   : ") + mail_->Subject() + vb::vbCrLf + vb::vbCrLf +
                   // Of a huge mail, the start that the rules read.
                   engine::JudgedBody(*mail_) + vb::vbCrLf + engine::JudgedHtmlBody(*mail_);
    }
    setContentText(content);
    reader.ReleaseMailInfo();
}

void SendMailForm::SetErrorMail() {
    PLMapiMessage reader;
    reader.GetMailInfo(mail_);
    const QString& x = ownAddress_;
    ui->tbSubject->setText(QStringLiteral("Returned mail: User unknown"));
    const QString subject = mail_ ? mail_->Subject() : QString();
    const QString received = mail_ ? vb::DateToText(mail_->ReceivedTime()) : QString();
    setContentText(
        QStringLiteral("-----Original Message-----") + vb::vbCrLf + QStringLiteral("From:") +
        recipient_ + vb::vbCrLf + QStringLiteral("To:") + reader.toEmail + vb::vbCrLf +
        QStringLiteral("Subject:") + subject + vb::vbCrLf + vb::vbCrLf +
        QStringLiteral("The original message was received at ") + received + vb::vbCrLf +
        QStringLiteral("from ") + sendingHost_ + vb::vbCrLf + vb::vbCrLf + vb::vbCrLf +
        QStringLiteral("----- The following addresses had permanent fatal errors -----<") + x +
        u'>' + vb::vbCrLf + QStringLiteral("----- Transcript of session follows -----") +
        vb::vbCrLf + vb::vbCrLf + QStringLiteral(">>> RCPT To:<") + x + u'>' + vb::vbCrLf +
        QStringLiteral("<<< 550 5.1.1 Suspended user <") + x + u'>' + vb::vbCrLf +
        QStringLiteral("550 <") + x + QStringLiteral(">... User unknown"));
    reader.ReleaseMailInfo();
}

// The text box holds lines; what is sent joins them with CR LF as the
// original text box did. A bare CR or LF of the composed text ends a line
// too, as it does on the wire.
void SendMailForm::setContentText(const QString& text) {
    QString lines = text;
    lines.replace(vb::vbCrLf, QStringLiteral("\n")).replace(u'\r', u'\n');
    ui->tbContent->setPlainText(lines);
}

QString SendMailForm::ContentText() const {
    QString text = ui->tbContent->toPlainText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text.replace(u'\n', vb::vbCrLf);
}

void SendMailForm::cmdSend_Click() {
    if (IsSending()) return;
    if (vb::Trim(engine::Option_Mail_Smtp).isEmpty()) {
        gui::MsgBox(kNoServer, gui::vbInformation, QString(), this);
        return;
    }
    try {
        engine::Option_Mail_Ask = ui->cbDontAsk->isChecked() ? vb::False : vb::True;
        // The sender may wait on the server for minutes: it runs beside the
        // interface thread with copies of what it sends.
        const QString server = engine::Option_Mail_Smtp, from = warnFrom_, to = recipient_,
                      subject = ui->tbSubject->text(), content = ContentText();
        const int32_t port = engine::Option_Mail_Port;
        showSending(true);
        send_->start(
            [=] { return native::SendWarnMail(server, port, from, to, subject, content); });
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowInfoMessage(kSendFailed);
        unloadMe();
    }
}

void SendMailForm::SendFinished(int32_t sent) {
    showSending(false);
    try {
        send_->rethrowError();
        if (sent != 1) engine::ShowInfoMessage(kSendFailed);
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowInfoMessage(kSendFailed);
    }
    unloadMe();
}

bool SendMailForm::IsSending() const {
    return send_->isRunning();
}

void SendMailForm::showSending(bool sending) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->tbSubject, ui->tbContent, ui->cbDontAsk, ui->cmdSend, ui->cmdCancel})
        control->setEnabled(!sending);
    if (sending) hint_ = ui->lbTitle->text();
    ui->lbTitle->setText(sending ? kSending : hint_);
    if (sending)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SendMailForm::cmdCancel_Click() {
    if (IsSending()) return;  // the mail on its way keeps the window until it is told
    unloadMe();
}

void SendMailForm::unloadMe() {
    close();
}

void SendMailForm::closeEvent(QCloseEvent* event) {
    // The close box waits for the send's result; an unload by the program
    // (its end) drops it.
    if (IsSending() && gui::UnloadModeOf(this) == gui::vbFormControlMenu) {
        event->ignore();
        return;
    }
    mail_.reset();  // Form_Unload releases the kept mail item
    QWidget::closeEvent(event);
}

}  // namespace forms
