/*
 * Runs the single update offer window. instance loads it through the form list on first use,
 * ShowOffer brings it to the front without blocking, and both buttons end in close. Closing, by
 * any path, removes the window from the form list at once and stores the don't-ask box into
 * Option_Update_Popup. WA_DeleteOnClose then deletes the widget, so the next request builds a new
 * one.
 */
#include "PelorinOutlook/forms/update_info_form.h"

#include <QCloseEvent>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/host/server_info.h"
#include "platform/gui/form_list.h"
#include "ui_update_info_form.h"

UpdateInfoForm& UpdateInfoForm::instance() {
    return *gui::Load<UpdateInfoForm>();
}

bool UpdateInfoForm::exists() {
    return gui::Loaded<UpdateInfoForm>() != nullptr;
}

void UpdateInfoForm::unload() {
    gui::Unload<UpdateInfoForm>();
}

void UpdateInfoForm::ShowOffer() {
    UpdateInfoForm& form = instance();
    form.show();
    form.raise();
    form.activateWindow();
}

UpdateInfoForm::UpdateInfoForm() : ui(std::make_unique<Ui::UpdateInfoForm>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdUpdate, &PelorinControl::PLImageButton::Click, this,
            &UpdateInfoForm::cmdUpdate_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &UpdateInfoForm::cmdCancel_Click);
}

UpdateInfoForm::~UpdateInfoForm() = default;

void UpdateInfoForm::cmdUpdate_Click() {
    // When the updater fails to start, the window stays open after the error, so the user can try
    // again or cancel.
    if (host::StartUpdater())
        close();
    else
        engine::ShowErrorMessage(
            QStringLiteral("펠로린 업데이트 프로그램을 실행할 수 없었습니다."));
}

void UpdateInfoForm::cmdCancel_Click() {
    close();
}

void UpdateInfoForm::closeEvent(QCloseEvent* event) {
    // Forgotten at once: the form is deleted later, and a new request makes a new one.
    gui::ForgetForm(this);
    // An unticked box stores True and a ticked one stores False, so the offer may pop up again
    // only when the box was left unticked.
    engine::Option_Update_Popup = vb::fromBool(ui->cbDontAsk->checkState() != Qt::Checked);
    event->accept();
}
