#include "PelorinOutlook/forms/process_form.h"

#include <QCloseEvent>
#include <QPointer>
#include <algorithm>
#include <cstdint>

#include "PelorinOutlook/forms/unload_later.h"
#include "platform/gui/form_list.h"
#include "ui_process_form.h"

namespace forms {

ProcessForm::ProcessForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ProcessForm>()) {
    ui->setupUi(this);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &ProcessForm::cmdCancel_Click);
}

ProcessForm::~ProcessForm() = default;

void ProcessForm::SetProcessForm(QWidget* /*owner*/, int16_t max, const QString& comment,
                                 const QString& title) {
    ui->ProgressBar->setRange(0, max);
    ui->ProgressBar->setValue(0);
    setWindowTitle(title);
    ui->lbTitle->setText(comment);
    IsProcess = true;
    show();
}

void ProcessForm::SetCurrentValue(int16_t value) {
    if (value < ui->ProgressBar->minimum() || value > ui->ProgressBar->maximum()) return;
    ui->ProgressBar->setValue(value);
}

void ProcessForm::cmdCancel_Click() {
    // The polling operation sees the cancel at once; the window goes after.
    IsProcess = false;
    UnloadLater(this);
}

void ProcessForm::reject() {
    // Escape cancels as the button does.
    cmdCancel_Click();
}

void ProcessForm::closeEvent(QCloseEvent* event) {
    // Every way of unloading, the close box included, is the user's cancel.
    IsProcess = false;
    QDialog::closeEvent(event);
}

namespace {

// The bar counts in 16 bits; a longer run shows a full bar rather than a
// wrapped negative one.
int16_t toBar(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, 0, INT16_MAX));
}

// The engine's view of the window: it may be unloaded (cancelled) while the
// operation still holds this, so it is reached through a guarded pointer.
class ProcessFormProgress : public engine::ProcessProgress {
public:
    void SetProcessForm(int32_t maximum, const QString& comment, const QString& title) override {
        form_ = gui::Load<ProcessForm>();
        form_->SetProcessForm(nullptr, toBar(maximum), comment, title);
    }
    bool IsProcess() override { return form_ && form_->IsProcess; }
    void SetCurrentValue(int32_t value) override {
        if (form_) form_->SetCurrentValue(toBar(value));
    }
    void Unload() override { gui::UnloadForm(form_); }
    ~ProcessFormProgress() override { gui::UnloadForm(form_); }

private:
    QPointer<ProcessForm> form_;
};

}  // namespace

ProcessFormHook::ProcessFormHook()
    : previous_(engine::SetProcessProgressFactory(
          [] { return std::make_unique<ProcessFormProgress>(); })) {}

ProcessFormHook::~ProcessFormHook() {
    engine::SetProcessProgressFactory(std::move(previous_));
}

}  // namespace forms
