#include "PelorinOutlook/settings/online_filter_form.h"

#include "PelorinOutlook/engine/settings.h"
#include "ui_online_filter_form.h"

namespace settings {

OnlineFilterForm::OnlineFilterForm()
    : SettingsPage(QStringLiteral("M_Filter_Grade"), forms::OnlineFilterFormId),
      ui(std::make_unique<Ui::OnlineFilterForm>()) {
    ui->setupUi(pageArea());
    optFilterGrade = {ui->optFilterGrade_0, ui->optFilterGrade_1, ui->optFilterGrade_2};
    for (int n = 0; n < int(optFilterGrade.size()); ++n)
        connect(optFilterGrade[n], &QRadioButton::toggled, this, [this, n](bool on) {
            if (on) optFilterGrade_Click(n);
        });
    LoadFrame();
    // A grade above the highest offered becomes the highest, in memory at
    // once, whether or not OK follows.
    if (engine::Option_Filter_NewGrade > 1) engine::Option_Filter_NewGrade = 2;
    // A negative grade selects no button (OK then keeps it) and shows the
    // lowest grade's description.
    if (engine::Option_Filter_NewGrade >= 0)
        optFilterGrade[engine::Option_Filter_NewGrade]->setChecked(true);
}

OnlineFilterForm::~OnlineFilterForm() = default;

void OnlineFilterForm::optFilterGrade_Click(int index) {
    ui->frmComment->setCurrentIndex(index);
}

void OnlineFilterForm::StoreControls() {
    for (int n = 0; n < int(optFilterGrade.size()); ++n)
        if (optFilterGrade[n]->isChecked()) {
            engine::Option_Filter_NewGrade = int16_t(n);
            break;
        }
}

void OnlineFilterForm::WriteStored() {
    engine::SaveFilterOptions();
}

}  // namespace settings
