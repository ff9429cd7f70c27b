/*
 * Third guide page: seven check boxes for the filters in use, loaded from the option block in the
 * constructor and written back in storeControls. The friends-only and friends-and-pass boxes
 * exclude each other. While either of them is ticked, the other five boxes are disabled.
 * FilterOptionStatus enforces this after each change to either of those two boxes, and once after
 * loading.
 */
#include "PelorinCommon/guide_form3.h"

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/guide_options.h"
#include "ui_guide_form3.h"

using DataModule::GetCheckValue;
using DataModule::SetCheckValue;

GuideForm3::GuideForm3(QWidget* parent)
    : GuidePage(2, 4, parent), ui(std::make_unique<Ui::GuideForm3>()) {
    ui->setupUi(this);
    // A change from the program reacts as a click does.
    connect(ui->cbOnlyFriendUse, &QCheckBox::stateChanged, this, [this] { FilterOptionStatus(1); });
    connect(ui->cbFriendPassUse, &QCheckBox::stateChanged, this, [this] { FilterOptionStatus(2); });
    const auto& options = DataModule::GuideOption();
    SetCheckValue(ui->cbSpammerUse, options.Spammer);
    SetCheckValue(ui->cbOnlineUse, options.Online);
    SetCheckValue(ui->cbBlockUse, options.Block);
    SetCheckValue(ui->cbPassUse, options.Pass);
    SetCheckValue(ui->cbFriendUse, options.Frienduse);
    SetCheckValue(ui->cbOnlyFriendUse, options.OnlyFriend);
    SetCheckValue(ui->cbFriendPassUse, options.FriendPass);
    // Action 0 checks both boxes. If the block has both OnlyFriend and FriendPass set, the first
    // test unticks friends-and-pass, and that untick re-enters here with Action 2 and changes
    // nothing more. So the friends-only mode wins.
    FilterOptionStatus(0);
    bindCommonControls();
}

GuideForm3::~GuideForm3() = default;

int GuideForm3::ShowGuide() {
    ui->cbFriendUse->setFocus();
    return showPage();
}

void GuideForm3::enableOtherFilters(bool enabled) {
    for (QCheckBox* box :
         {ui->cbFriendUse, ui->cbSpammerUse, ui->cbBlockUse, ui->cbOnlineUse, ui->cbPassUse})
        box->setEnabled(enabled);
}

void GuideForm3::FilterOptionStatus(int16_t Action) {
    // A CheckBoxValue of 1 is the ticked state. Unticking the other box raises its own
    // stateChanged, which runs this again with the other Action.
    if (Action != 2 && DataModule::CheckBoxValue(ui->cbOnlyFriendUse) == 1) {
        ui->cbFriendPassUse->setChecked(false);
        enableOtherFilters(false);
    }
    if (Action != 1 && DataModule::CheckBoxValue(ui->cbFriendPassUse) == 1) {
        ui->cbOnlyFriendUse->setChecked(false);
        enableOtherFilters(false);
    }
    // This runs on every call, so unticking the only ticked one of the two gives the five filters
    // back.
    if (DataModule::CheckBoxValue(ui->cbOnlyFriendUse) != 1 &&
        DataModule::CheckBoxValue(ui->cbFriendPassUse) != 1)
        enableOtherFilters(true);
}

// Boxes disabled by an exclusive mode are still read and stored as they stand.
void GuideForm3::storeControls() {
    auto& options = DataModule::GuideOption();
    options.Spammer = GetCheckValue(ui->cbSpammerUse);
    options.Online = GetCheckValue(ui->cbOnlineUse);
    options.Block = GetCheckValue(ui->cbBlockUse);
    options.Pass = GetCheckValue(ui->cbPassUse);
    options.Frienduse = GetCheckValue(ui->cbFriendUse);
    options.OnlyFriend = GetCheckValue(ui->cbOnlyFriendUse);
    options.FriendPass = GetCheckValue(ui->cbFriendPassUse);
}
