// "메일정보": why the engine judged one mail as it did: subject, sender, first
// recipient, the filter name and comment stored on the mail, and the
// processing applied to it, with an undo when its HTML images were hidden.
// The toolbar's mail-information button opens it for the selected mail.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class MailInfoForm;
}
namespace mailclient::model {
class Item;
}

namespace forms {

class MailInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit MailInfoForm(QWidget* parent = nullptr);
    ~MailInfoForm() override;

    // Fills the form from the mail and shows it modeless; shows nothing when
    // the message reader cannot open the mail.
    void ShowMailInfo(const std::shared_ptr<mailclient::model::Item>& mail);

    // Undoes the hidden images, saves the mail and unloads the form.
    void cmdRepair_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStartTexts();

    std::unique_ptr<Ui::MailInfoForm> ui;
    std::shared_ptr<mailclient::model::Item> mail_;
};

}  // namespace forms
