/*
 * Fifth guide page: four radio buttons choose the spam processing code, and a check box sets the
 * mark-as-read flag. Passing the page with cmdNext also sets Ask to false, so the guide stops
 * being shown at start.
 */
#include "PelorinCommon/guide_form5.h"

#include <QRadioButton>

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/guide_options.h"
#include "platform/vb/vb.h"
#include "ui_guide_form5.h"

namespace {
constexpr int kProcessOptions = 4;
}

GuideForm5::GuideForm5(QWidget* parent)
    : GuidePage(4, 6, parent), ui(std::make_unique<Ui::GuideForm5>()) {
    ui->setupUi(this);
    const auto& options = DataModule::GuideOption();
    // An out-of-range Process leaves all four buttons unchecked; storeControls then keeps the
    // stored code, since no index matches.
    if (options.Process >= 0 && options.Process < kProcessOptions)
        optProcess(options.Process)->setChecked(true);
    DataModule::SetCheckValue(ui->cbSpamRead, options.SpamRead);
    bindCommonControls();
}

GuideForm5::~GuideForm5() = default;

QRadioButton* GuideForm5::optProcess(int Index) const {
    QRadioButton* const options[] = {ui->optProcess_0, ui->optProcess_1, ui->optProcess_2,
                                     ui->optProcess_3};
    return options[Index];
}

int GuideForm5::ShowGuide() {
    for (int i = 0; i < kProcessOptions; ++i)
        if (optProcess(i)->isChecked()) optProcess(i)->setFocus();
    return showPage();
}

void GuideForm5::storeControls() {
    auto& options = DataModule::GuideOption();
    options.Ask = vb::False;
    for (int i = 0; i < kProcessOptions; ++i)
        if (optProcess(i)->isChecked()) options.Process = int16_t(i);
    options.SpamRead = DataModule::GetCheckValue(ui->cbSpamRead);
}
