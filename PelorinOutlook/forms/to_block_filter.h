// "제목으로 차단": the modal dialog in which the user confirms that a mail is
// spam. It offers to block part of the subject by a rule, to add the sender to
// the spammer list and, when the subject's language suggests it, to switch on
// a language rule. The caller acts on the answer.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui {
class ToBlockFilter;
}
namespace mailclient::model {
class MailItem;
}

namespace forms {

class ToBlockFilter : public QDialog {
    Q_OBJECT
public:
    explicit ToBlockFilter(QWidget* parent = nullptr);
    ~ToBlockFilter() override;

    // Fills the dialog for the mail and shows it modally: -1 after OK, 0
    // after Cancel, closing, or when nobody can answer (no display). The
    // check boxes start from the settings on every call.
    int16_t ShowToSpamMail(std::shared_ptr<mailclient::model::MailItem> mail,
                           const QString& subject, const QString& email);

    // After OK: the subject to block, its first 20 characters.
    QString m_Subject;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void loadSettings();

    std::unique_ptr<Ui::ToBlockFilter> ui;
    std::shared_ptr<mailclient::model::MailItem> mail_;
};

}  // namespace forms
