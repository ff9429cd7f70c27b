/*
 * Runs the options page. The constructor fills the update-term combo with six day counts, each
 * item carrying its number of days as data. It then loads the boxes and the term from the engine's
 * options. SetUIOption copies them back, and WriteStored saves the UI options.
 */
#include "PelorinOutlook/settings/option_form.h"

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/page_controls.h"
#include "ui_option_form.h"

namespace settings {
namespace {

// The update terms offered, in days.
constexpr int16_t kUpdateTerms[] = {1, 2, 3, 5, 7, 10};

}  // namespace

OptionForm::OptionForm()
    : SettingsPage(QStringLiteral("M_Option"), forms::OptionFormId_),
      ui(std::make_unique<Ui::OptionForm>()) {
    ui->setupUi(pageArea());
    // The shown text and the data both come from the day count; the data is what is matched and
    // stored.
    for (int16_t days : kUpdateTerms)
        ui->cbUpdateTerm->addItem(QStringLiteral("%1일").arg(days), int(days));
    LoadFrame();
    // The combo must be filled before GetUIOption, which matches the stored term against the
    // entries' data.
    GetUIOption();
}

OptionForm::~OptionForm() = default;

void OptionForm::GetUIOption() {
    SetBox(ui->cbFriendAsk, engine::Option_ToFriend_Ask);
    SetBox(ui->cbSpammerAsk, engine::Option_ToSpammer_Ask);
    SetBox(ui->cbFilteringAsk, engine::Option_Filtering_Ask);
    SetBox(ui->cbToBlockAsk, engine::Option_ToBlock_Ask);
    SetBox(ui->cbSendWarnAsk, engine::Option_Mail_Ask);
    SetBox(ui->cbUpdatePopup, engine::Option_Update_Popup);
    SetBox(ui->cbNewMailAsk, engine::Option_NewMail_Ask);
    SetBox(ui->cbFilteringAutoClose, engine::Option_Filtering_AutoClose);
    // A stored term that is none of the six selects no entry.
    ui->cbUpdateTerm->setCurrentIndex(-1);
    // Each entry whose data equals the stored term becomes current. For example, with 5 stored,
    // entry 3 is selected.
    for (int n = ui->cbUpdateTerm->count() - 1; n >= 0; --n)
        if (ui->cbUpdateTerm->itemData(n).toInt() == engine::Option_Update_Term)
            ui->cbUpdateTerm->setCurrentIndex(n);
}

void OptionForm::SetUIOption() {
    engine::Option_ToFriend_Ask = BoxValue(ui->cbFriendAsk);
    engine::Option_ToSpammer_Ask = BoxValue(ui->cbSpammerAsk);
    engine::Option_Filtering_Ask = BoxValue(ui->cbFilteringAsk);
    engine::Option_ToBlock_Ask = BoxValue(ui->cbToBlockAsk);
    engine::Option_Mail_Ask = BoxValue(ui->cbSendWarnAsk);
    engine::Option_Update_Popup = BoxValue(ui->cbUpdatePopup);
    engine::Option_NewMail_Ask = BoxValue(ui->cbNewMailAsk);
    engine::Option_Filtering_AutoClose = BoxValue(ui->cbFilteringAutoClose);
    // With no entry selected the stored term stays as it was.
    if (ui->cbUpdateTerm->currentIndex() >= 0)
        engine::Option_Update_Term = int16_t(ui->cbUpdateTerm->currentData().toInt());
}

// The page number is not used here.
void OptionForm::ShowPage(int16_t) {
    showBesideMainForm();
}

void OptionForm::WriteStored() {
    engine::SaveUIOptions();
}

}  // namespace settings
