/*
 * Nine check boxes mirror nine engine::Option_SFilter_ globals. The constructor builds the page
 * into pageArea(), calls LoadFrame, then copies each global into its box with SetBox.
 * StoreControls copies every box back with BoxValue, and WriteStored passes the stored globals to
 * SaveSpecialFilterOptions. Both are overrides of SettingsPage hooks.
 */
#include "PelorinOutlook/settings/special_filter_form.h"

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/page_controls.h"
#include "ui_special_filter_form.h"

namespace settings {

SpecialFilterForm::SpecialFilterForm()
    : SettingsPage(QStringLiteral("M_Filter_Special"), forms::SpecialFilterFormId),
      ui(std::make_unique<Ui::SpecialFilterForm>()) {
    ui->setupUi(pageArea());
    LoadFrame();
    SetBox(ui->cbNoKorean, engine::Option_SFilter_NoKorean);
    SetBox(ui->cbJapan, engine::Option_SFilter_Japanese);
    SetBox(ui->cbEnglish, engine::Option_SFilter_English);
    SetBox(ui->cbChinese, engine::Option_SFilter_Chinese);
    SetBox(ui->cbHtml, engine::Option_SFilter_Html);
    SetBox(ui->cbFileExist, engine::Option_SFilter_FileExist);
    SetBox(ui->cbNoSubject, engine::Option_SFilter_NoSubject);
    SetBox(ui->cbNoContent, engine::Option_SFilter_NoContent);
    SetBox(ui->cbExchange, engine::Option_SFilter_Exchange);
}

SpecialFilterForm::~SpecialFilterForm() = default;

// Each box goes back to the same global the constructor read it from; cbJapan pairs with
// Option_SFilter_Japanese. A box added to the page needs a line both here and in the constructor.
void SpecialFilterForm::StoreControls() {
    engine::Option_SFilter_NoKorean = BoxValue(ui->cbNoKorean);
    engine::Option_SFilter_Japanese = BoxValue(ui->cbJapan);
    engine::Option_SFilter_English = BoxValue(ui->cbEnglish);
    engine::Option_SFilter_Chinese = BoxValue(ui->cbChinese);
    engine::Option_SFilter_Html = BoxValue(ui->cbHtml);
    engine::Option_SFilter_FileExist = BoxValue(ui->cbFileExist);
    engine::Option_SFilter_NoSubject = BoxValue(ui->cbNoSubject);
    engine::Option_SFilter_NoContent = BoxValue(ui->cbNoContent);
    engine::Option_SFilter_Exchange = BoxValue(ui->cbExchange);
}

void SpecialFilterForm::ShowPage() {
    showBesideMainForm();
}

void SpecialFilterForm::WriteStored() {
    engine::SaveSpecialFilterOptions();
}

}  // namespace settings
