// The dialog in which the user decides what text one mail's sender becomes
// in the friend or the spammer list: the whole address or its domain part,
// with or without the display name. It only composes the entry and records
// the choices; the caller adds the entry. ToFriendForm and ToSpammerForm are
// this dialog with their own captions and options.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QRadioButton;

namespace Ui {
class AddSenderForm;
}

namespace forms {

class AddSenderForm : public QDialog {
    Q_OBJECT
public:
    // The settings a dialog reads and writes: ask before adding, format
    // (0 whole address, 1 domain part), append the name.
    struct Options {
        int16_t& ask;
        int16_t& format;
        int16_t& withName;
    };

    ~AddSenderForm() override;

    // The composed entry; read after the dialog closed.
    QString EntryText() const { return entryText_; }
    void setEntryText(const QString& text) { entryText_ = text; }
    // True (-1) after "추가", False after "취소" or any other close.
    int16_t Accepted() const { return accepted_; }
    void setAccepted(int16_t accepted) { accepted_ = accepted; }
    // Keeps the address and the name and shows them with the domain part
    // (the address from its first "@"; the whole address when it has none).
    void SetEmailInfo(const QString& email, const QString& name);

    void cmdInsert_Click();
    void cmdCancel_Click();
    // optFormat(0) and optFormat(1).
    QRadioButton* optFormat(int index) const;

protected:
    AddSenderForm(const QString& caption, const QString& title, Options options, QWidget* parent);

private:
    void Form_Load();
    void ComposeEntry();

    std::unique_ptr<Ui::AddSenderForm> ui;
    Options options_;
    QString email_;
    QString domain_;
    QString name_;
    QString entryText_;
    int16_t accepted_ = 0;
};

}  // namespace forms
