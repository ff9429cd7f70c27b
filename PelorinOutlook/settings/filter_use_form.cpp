/*
 * Runs the filter-use page. The constructor connects the three boxes that have reactions, loads
 * every box from the engine's options, and settles the greying. FilterOptionStatus greys the
 * stages and both modes along with the master switch, and keeps the two modes from being ticked
 * together. SetFilterOption copies the boxes back, and WriteStored saves the options.
 */
#include "PelorinOutlook/settings/filter_use_form.h"

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/page_controls.h"
#include "ui_filter_use_form.h"

namespace settings {

FilterUseForm::FilterUseForm()
    : SettingsPage(QStringLiteral("M_Filter"), forms::FilterUseFormId),
      ui(std::make_unique<Ui::FilterUseForm>()) {
    ui->setupUi(pageArea());
    // A box's reaction runs for the program's changes as for the user's.
    connect(ui->cbFilterUse, &QCheckBox::stateChanged, this, [this] { FilterOptionStatus(0); });
    connect(ui->cbOnlyFriendUse, &QCheckBox::stateChanged, this, [this] { FilterOptionStatus(1); });
    connect(ui->cbFriendPassUse, &QCheckBox::stateChanged, this, [this] { FilterOptionStatus(2); });
    LoadFrame();
    GetFilterOption();
    // Settles the greying from the loaded values, whatever the boxes' own reactions did while they
    // were being set.
    FilterOptionStatus(0);
}

FilterUseForm::~FilterUseForm() = default;

void FilterUseForm::GetFilterOption() {
    SetBox(ui->cbFilterUse, engine::Option_Filter_Use);
    SetBox(ui->cbFriendUse, engine::FriendListUse);
    SetBox(ui->cbSpammerUse, engine::SpammerListUse);
    SetBox(ui->cbOnlineUse, engine::Option_Online_Use);
    SetBox(ui->cbBlockUse, engine::BlockRuleUse);
    SetBox(ui->cbPassUse, engine::PassRuleUse);
    SetBox(ui->cbOnlyFriendUse, engine::Option_OnlyFriend_Use);
    SetBox(ui->cbFriendPassUse, engine::Option_FriendPass_Use);
}

void FilterUseForm::SetFilterOption() {
    // Greyed boxes are stored with the tick they show.
    engine::Option_Filter_Use = BoxValue(ui->cbFilterUse);
    engine::FriendListUse = BoxValue(ui->cbFriendUse);
    engine::SpammerListUse = BoxValue(ui->cbSpammerUse);
    engine::Option_Online_Use = BoxValue(ui->cbOnlineUse);
    engine::BlockRuleUse = BoxValue(ui->cbBlockUse);
    engine::PassRuleUse = BoxValue(ui->cbPassUse);
    engine::Option_OnlyFriend_Use = BoxValue(ui->cbOnlyFriendUse);
    engine::Option_FriendPass_Use = BoxValue(ui->cbFriendPassUse);
}

void FilterUseForm::FilterOptionStatus(int16_t action) {
    // The stages leave out the two mode boxes, so a mode greys only the stages and never the other
    // mode.
    QCheckBox* const stages[] = {ui->cbFriendUse, ui->cbSpammerUse, ui->cbBlockUse, ui->cbOnlineUse,
                                 ui->cbPassUse};
    QCheckBox* const others[] = {ui->cbFriendUse,    ui->cbSpammerUse, ui->cbOnlineUse,
                                 ui->cbBlockUse,     ui->cbPassUse,    ui->cbOnlyFriendUse,
                                 ui->cbFriendPassUse};
    const auto enableStages = [&](bool on) {
        for (QCheckBox* box : stages) box->setEnabled(on);
    };
    const bool on = BoxValue(ui->cbFilterUse) == vb::True;
    for (QCheckBox* box : others) box->setEnabled(on);
    if (!on) return;
    // Clearing the other mode runs that box's own reaction first.
    if (action != 2 && BoxValue(ui->cbOnlyFriendUse) == vb::True) {
        ui->cbFriendPassUse->setCheckState(Qt::Unchecked);
        enableStages(false);
    }
    if (action != 1 && BoxValue(ui->cbFriendPassUse) == vb::True) {
        ui->cbOnlyFriendUse->setCheckState(Qt::Unchecked);
        enableStages(false);
    }
    // With neither mode ticked, the stages come back on.
    if (BoxValue(ui->cbOnlyFriendUse) != vb::True && BoxValue(ui->cbFriendPassUse) != vb::True)
        enableStages(true);
}

void FilterUseForm::ShowPage() {
    showBesideMainForm();
}

void FilterUseForm::WriteStored() {
    engine::SaveFilterOptions();
}

}  // namespace settings
