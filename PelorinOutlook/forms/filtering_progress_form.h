// "메일 검사": the modeless window of a batch run. Two bars (the folders, and
// the mails of the current folder) with their "(k/n)" labels, a comment line,
// the counters of checked, passed + normal and blocked mail, the filter grade
// and the filters in use, a box that closes the window at the run's end, the
// cancel button (which becomes "닫기" when the run ends) and the check-log
// button. Unloading it in any way ends the run.
#pragma once

#include <QDialog>
#include <memory>

#include "PelorinOutlook/host/filtering_progress.h"

namespace Ui {
class FilteringProgressForm;
}

namespace forms {

class FilteringProgressForm : public QDialog, public host::FilteringProgress {
    Q_OBJECT
public:
    explicit FilteringProgressForm(QWidget* parent = nullptr);
    ~FilteringProgressForm() override;

    // The batch run's calls. A value a bar cannot show is left out.
    void SetMailMaximum(int32_t count) override;
    void SetNoMailCount() override;
    void SetMailCount(int32_t count) override;
    void SetFolderMaximum(int32_t count) override;
    void SetFolderCount(int32_t count) override;
    void SetCurrentFolderName(const QString& name) override;
    void SetComment(const QString& text) override;
    void EndFiltering() override;
    void SetFilterVariable(int16_t total, int16_t pass, int16_t normal, int16_t spam) override;
    void CheckUseFilter();
    void ShowProcess() override;
    void Unload() override;

    // "취소" asks before it ends the run; "닫기" closes the window.
    void cmdCancel_Click();
    // Shows the check log.
    void cmdDetail_Click();

protected:
    // Every unload ends the run and keeps the auto-close choice.
    void closeEvent(QCloseEvent* event) override;
    // Escape is the cancel button's (its Cancel property), not the dialog's.
    void reject() override;

private:
    void Form_Load();
    // Unloads now, or after the handler that is running when a button's
    // click is being delivered.
    void unloadMe();

    std::unique_ptr<Ui::FilteringProgressForm> ui;
    bool inHandler_ = false;
    // The user ended the run with the cancel button.
    bool cancelled_ = false;
};

// While it lives, the batch run reports to FilteringProgressForm, created on
// the run's start. The main module holds one from start-up to shut-down.
class FilteringProgressFormHook {
public:
    FilteringProgressFormHook();

private:
    host::FilteringProgressHook hook_;
};

}  // namespace forms
