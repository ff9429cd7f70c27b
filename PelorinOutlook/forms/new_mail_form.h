// The new-mail pop-up: a small window at the top right of the screen, above
// all others, showing the subject of the mail being checked while the add-in
// checks new mail. Its check box turns it off for good (Option_NewMail_Ask).
// The new-mail queue and the start-up scan drive it; the shut-down hides it.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class NewMailForm;
}

namespace forms {

class NewMailForm : public QWidget {
    Q_OBJECT
public:
    explicit NewMailForm(QWidget* parent = nullptr);
    ~NewMailForm() override;

    // Shows the subject, cut to its first 20 characters and "..." when longer.
    void SetSubject(const QString& subject);
    // Shows the pop-up at the top right, unless it is up already or turned off.
    void NewMailStart();
    // Stores the check box into Option_NewMail_Ask and hides the pop-up.
    void NewMailEnd();

    void cbDontShow_Click();

    // The subject shown now (for the queue's callers and tests).
    QString shownSubject() const;

protected:
    // The close box does not close the pop-up; an unload stores the check box.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::NewMailForm> ui;
};

}  // namespace forms
