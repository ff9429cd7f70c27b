// "경고 메일 발송": the modeless window that writes back to the sender of a
// spam mail, either a warning (subject and text of "warn.dat", optionally
// quoting the original) or a fake delivery-failure notice. The user may edit
// subject and text, then sends it through the native library's SMTP sender
// to the server of the settings.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class SendMailForm;
}
namespace mailclient::model {
class MailItem;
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
    // 5 and nothing is shown.
    void SetMailContent(const QString& senderAddress, const QString& ownAddress,
                        const QString& sendingHost,
                        std::shared_ptr<mailclient::model::MailItem> mail);

    // The text as it is sent: lines joined by CR LF.
    QString ContentText() const;

    void cmdSend_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MailStatus();
    void SetErrorMail();
    void setContentText(const QString& text);
    void unloadMe();

    std::unique_ptr<Ui::SendMailForm> ui;
    std::shared_ptr<mailclient::model::MailItem> mail_;
    QString recipient_;    // the warning's recipient: the spam's sender
    QString warnFrom_;     // the warning's sender
    QString ownAddress_;   // the spam's recipient
    QString sendingHost_;  // from the spam's "Received:" lines
};

}  // namespace forms
