/*
 * Last guide page: radio buttons choose one spam folder or one per kind and where the folders are
 * made, and a combo box lists emptying periods whose item data is the day count. The constructor
 * fills the combo first, so findData can match Term, then loads all three from the option block
 * and skips out-of-range values. storeControls writes them back and clears Ask.
 */
#include "PelorinCommon/guide_form6.h"

#include <QRadioButton>

#include "PelorinCommon/guide_options.h"
#include "platform/vb/vb.h"
#include "ui_guide_form6.h"

namespace {
constexpr int kManageOptions = 2;
constexpr int kLevelOptions = 3;
}  // namespace

GuideForm6::GuideForm6(QWidget* parent)
    : GuidePage(5, 7, parent), ui(std::make_unique<Ui::GuideForm6>()) {
    ui->setupUi(this);
    fillTerms();
    const auto& options = DataModule::GuideOption();
    if (options.Manage >= 0 && options.Manage < kManageOptions)
        optFolderManage(options.Manage)->setChecked(true);
    if (options.Level >= 0 && options.Level < kLevelOptions)
        optFolderLevel(options.Level)->setChecked(true);
    // A period that matches no item leaves the combo without a selection.
    ui->cbFolderTerm->setCurrentIndex(ui->cbFolderTerm->findData(int(options.Term)));
    bindCommonControls();
}

GuideForm6::~GuideForm6() = default;

void GuideForm6::fillTerms() {
    const std::pair<const char*, int> terms[] = {
        {"자동 삭제 하지 않음", 0}, {"1일 주기로 삭제", 1},   {"2일 주기로 삭제", 2},
        {"3일 주기로 삭제", 3},     {"5일 주기로 삭제", 5},   {"7일 주기로 삭제", 7},
        {"10일 주기로 삭제", 10},   {"20일 주기로 삭제", 20}, {"30일 주기로 삭제", 30}};
    ui->cbFolderTerm->clear();
    // Each item's data is its day count. Term 5 is found as index 4, while a Term of 4, which is
    // not listed, gives -1.
    for (const auto& [text, days] : terms) ui->cbFolderTerm->addItem(QString::fromUtf8(text), days);
}

QRadioButton* GuideForm6::optFolderManage(int Index) const {
    QRadioButton* const options[] = {ui->optFolderManage_0, ui->optFolderManage_1};
    return options[Index];
}

QRadioButton* GuideForm6::optFolderLevel(int Index) const {
    QRadioButton* const options[] = {ui->optFolderLevel_0, ui->optFolderLevel_1,
                                     ui->optFolderLevel_2};
    return options[Index];
}

QComboBox* GuideForm6::cbFolderTerm() const {
    return ui->cbFolderTerm;
}

int GuideForm6::ShowGuide() {
    // Exactly one of the two gets focus: when neither is checked, the second does.
    ui->optFolderManage_0->isChecked() ? ui->optFolderManage_0->setFocus()
                                       : ui->optFolderManage_1->setFocus();
    return showPage();
}

void GuideForm6::storeControls() {
    auto& options = DataModule::GuideOption();
    options.Ask = vb::False;
    // Unlike Level, Manage is always written: with neither button checked it becomes 1.
    options.Manage = ui->optFolderManage_0->isChecked() ? 0 : 1;
    // With no level button checked, the stored Level stays.
    for (int i = 0; i < kLevelOptions; ++i)
        if (optFolderLevel(i)->isChecked()) options.Level = int16_t(i);
    // No period chosen: the stored one stays.
    if (ui->cbFolderTerm->currentIndex() >= 0)
        options.Term = uint8_t(ui->cbFolderTerm->currentData().toInt());
}
