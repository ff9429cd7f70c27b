// "경고 메일 발송": the modeless window that writes back to the sender of a
// spam mail, either a warning (subject and text of "warn.dat", optionally
// quoting the original) or a fake delivery-failure notice. The user may edit
// subject and text, then sends it through the native library's SMTP sender
// to the server of the settings. The send runs beside the interface thread:
// the window shows it is sending, and tells a failure and closes when the
// server has answered or the sender gave up.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace Ui {
class SendMailForm;
}
namespace mailclient::model {
class MailItem;
}
namespace gui {
class BackgroundCall;
}

namespace forms {

class SendMailForm : public QWidget {
    Q_OBJECT
public:
    explicit SendMailForm(QWidget* parent = nullptr);
    ~SendMailForm() override;

    // Fills the window for the spam mail and shows it: the warning goes to
    // `senderAddress` (the spam's sender) from `ownAddress` (the spam's
    // recipient); `sendingHost` names where the spam came from. In the
    // delivery-failure mode an own address without "@" raises run-time error
    // 5 and nothing is shown. While a warning is being sent the window only
    // comes to the front: the mail on its way keeps it.
    void SetMailContent(const QString& senderAddress, const QString& ownAddress,
                        const QString& sendingHost,
                        std::shared_ptr<mailclient::model::MailItem> mail);

    // The text as it is sent: lines joined by CR LF.
    QString ContentText() const;

    void cmdSend_Click();
    void cmdCancel_Click();
    // True from a send's start until its result has been told.
    bool IsSending() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MailStatus();
    void SetErrorMail();
    void setContentText(const QString& text);
    void unloadMe();
    // The send's result: a failure is told, then the window closes.
    void SendFinished(int32_t sent);
    // Greys what a send must not change meanwhile and says it is sending.
    void showSending(bool sending);

    std::unique_ptr<Ui::SendMailForm> ui;
    std::shared_ptr<mailclient::model::MailItem> mail_;
    QString recipient_;    // the warning's recipient: the spam's sender
    QString warnFrom_;     // the warning's sender
    QString ownAddress_;   // the spam's recipient
    QString sendingHost_;  // from the spam's "Received:" lines
    gui::BackgroundCall* send_;
    QString hint_;  // lbTitle's text while it says the mail is being sent
};

}  // namespace forms
