// "스팸 메일 검사하기": the modal window before a batch run. It offers the
// run's choices (the current folder with or without its sub-folders or every
// folder, re-check, read mail, the fast check, not asking again), shows the
// filter grade and the filters in use, stores the choices at once and starts
// the run.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class StartFilteringForm;
}

namespace forms {

class StartFilteringForm : public QDialog {
    Q_OBJECT
public:
    explicit StartFilteringForm(QWidget* parent = nullptr);
    ~StartFilteringForm() override;

    // Shows the grade and the filters in use.
    void CheckUseFilter();

    // Stores the choices (the settings' user-interface group reaches the
    // registry at once), unloads the window and runs.
    void cmdFiltering_Click();
    void cmdCancel_Click();

protected:
    // Escape and the close box cancel as the cancel button does.
    void reject() override;

private:
    void Form_Load();

    std::unique_ptr<Ui::StartFilteringForm> ui;
};

}  // namespace forms
