/*
 * Second guide page: three radio buttons choose the filter grade, and each click brings the
 * matching description page of the stacked frame to the front. The constructor loads the grade
 * from the option block, and storeControls writes the checked index back when cmdNext is pressed.
 */
#include "PelorinCommon/guide_form2.h"

#include <QRadioButton>

#include "PelorinCommon/guide_options.h"
#include "ui_guide_form2.h"

GuideForm2::GuideForm2(QWidget* parent)
    : GuidePage(1, 3, parent), ui(std::make_unique<Ui::GuideForm2>()) {
    ui->setupUi(this);
    for (int i = 0; i < 3; ++i)
        connect(optFilterGrade(i), &QRadioButton::clicked, this,
                [this, i] { optFilterGrade_Click(i); });
    auto& options = DataModule::GuideOption();
    // Grade is unsigned, so only the upper bound needs a clamp; a stored 7 becomes 2, which keeps
    // optFilterGrade inside its three-entry array.
    if (options.Grade > 2) options.Grade = 2;
    optFilterGrade(options.Grade)->setChecked(true);
    // setChecked does not emit clicked, so the description is brought forward by hand.
    optFilterGrade_Click(options.Grade);
    // When there is no display, showPage returns this value untouched, so the walk goes on to page
    // 3 instead of ending.
    result_ = 3;
    bindCommonControls();
}

GuideForm2::~GuideForm2() = default;

QRadioButton* GuideForm2::optFilterGrade(int Index) const {
    QRadioButton* const options[] = {ui->optFilterGrade_0, ui->optFilterGrade_1,
                                     ui->optFilterGrade_2};
    return options[Index];
}

int GuideForm2::ShowGuide() {
    // The description shown is the checked grade's, so focus lands on the checked button.
    optFilterGrade(ui->frmComment->currentIndex())->setFocus();
    return showPage();
}

void GuideForm2::optFilterGrade_Click(int Index) {
    ui->frmComment->setCurrentIndex(Index);
}

void GuideForm2::storeControls() {
    for (int i = 0; i < 3; ++i)
        if (optFilterGrade(i)->isChecked()) DataModule::GuideOption().Grade = uint8_t(i);
}
