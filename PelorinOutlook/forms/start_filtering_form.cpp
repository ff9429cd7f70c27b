/*
 * Copies the batch run's stored options into the dialog's option buttons and check boxes when it
 * loads, and back into the settings when the filtering button is clicked, saving them before the
 * run starts. Cancel, Escape and the close box all go through reject. Both ways out leave the
 * window's deletion to UnloadLater instead of deleting it in place.
 */
#include "PelorinOutlook/forms/start_filtering_form.h"

#include "PelorinCommon/check_box_value.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "PelorinOutlook/forms/use_filter_summary.h"
#include "PelorinOutlook/host/batch_run.h"
#include "platform/vb/vb.h"
#include "ui_start_filtering_form.h"

namespace forms {

StartFilteringForm::StartFilteringForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::StartFilteringForm>()) {
    ui->setupUi(this);
    connect(ui->cmdFiltering, &PelorinControl::PLImageButton::Click, this,
            &StartFilteringForm::cmdFiltering_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &StartFilteringForm::cmdCancel_Click);
    Form_Load();
}

StartFilteringForm::~StartFilteringForm() = default;

void StartFilteringForm::Form_Load() {
    (engine::Option_Filtering_Folder == 0 ? ui->optFolder_0 : ui->optFolder_1)->setChecked(true);
    // The box means "don't ask", so it is ticked when the Ask option is False; cmdFiltering_Click
    // inverts it back the same way.
    DataModule::SetCheckValue(ui->cbDontAsk, engine::Option_Filtering_Ask == vb::False);
    DataModule::SetCheckValue(ui->cbAgain, engine::Option_Filtering_Again);
    DataModule::SetCheckValue(ui->cbReadMail, engine::Option_Filtering_ReadMail);
    DataModule::SetCheckValue(ui->cbSubFolder, engine::Option_Filtering_SubFolder);
    DataModule::SetCheckValue(ui->cbFast, engine::Option_Filtering_Fast);
    CheckUseFilter();
}

void StartFilteringForm::CheckUseFilter() {
    forms::CheckUseFilter(ui->lbGrade, ui->lbUseFilter);
}

void StartFilteringForm::cmdFiltering_Click() {
    engine::Option_Filtering_Folder = ui->optFolder_0->isChecked() ? 0 : 1;
    engine::Option_Filtering_Ask =
        DataModule::GetCheckValue(ui->cbDontAsk) == vb::True ? vb::False : vb::True;
    engine::Option_Filtering_Again = DataModule::GetCheckValue(ui->cbAgain);
    engine::Option_Filtering_SubFolder = DataModule::GetCheckValue(ui->cbSubFolder);
    engine::Option_Filtering_ReadMail = DataModule::GetCheckValue(ui->cbReadMail);
    engine::Option_Filtering_Fast = DataModule::GetCheckValue(ui->cbFast);
    engine::SaveUIOptions();
    // The window goes before the run, which shows its own progress window.
    // It is unloaded only after the run: the run lets events in, and the
    // window must not be deleted while this handler is still running.
    accept();
    host::StartFiltering();
    UnloadLater(this);
}

void StartFilteringForm::cmdCancel_Click() {
    reject();
}

void StartFilteringForm::reject() {
    // The base class closes the dialog first; the unloading is then deferred, as in
    // cmdFiltering_Click.
    QDialog::reject();
    UnloadLater(this);
}

}  // namespace forms
