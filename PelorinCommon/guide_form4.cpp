/*
 * Fourth guide page: eight check boxes for the special filters, each paired with one field of the
 * option block. The constructor loads them, and storeControls, run by cmdNext, writes them back
 * with the same pairing.
 */
#include "PelorinCommon/guide_form4.h"

#include "PelorinCommon/check_box_value.h"
#include "PelorinCommon/guide_options.h"
#include "ui_guide_form4.h"

using DataModule::GetCheckValue;
using DataModule::SetCheckValue;

// cmdPrev leads to page 3 and cmdNext to page 5. result_ keeps its 0, so a page that cannot be
// shown ends the guide.
GuideForm4::GuideForm4(QWidget* parent)
    : GuidePage(3, 5, parent), ui(std::make_unique<Ui::GuideForm4>()) {
    ui->setupUi(this);
    const auto& options = DataModule::GuideOption();
    SetCheckValue(ui->cbNoKorean, options.NoKorean);
    SetCheckValue(ui->cbJapan, options.Japanese);
    SetCheckValue(ui->cbEnglish, options.English);
    SetCheckValue(ui->cbChinese, options.Chinese);
    SetCheckValue(ui->cbHtml, options.Html);
    SetCheckValue(ui->cbFileExist, options.FileExist);
    SetCheckValue(ui->cbNoSubject, options.NoSubject);
    SetCheckValue(ui->cbNoContent, options.NoContent);
    bindCommonControls();
}

GuideForm4::~GuideForm4() = default;

int GuideForm4::ShowGuide() {
    ui->cbNoKorean->setFocus();
    return showPage();
}

// A new box must be paired both here and in the constructor. Otherwise its value is shown but
// never saved, or saved but never shown.
void GuideForm4::storeControls() {
    auto& options = DataModule::GuideOption();
    options.NoKorean = GetCheckValue(ui->cbNoKorean);
    options.Japanese = GetCheckValue(ui->cbJapan);
    options.English = GetCheckValue(ui->cbEnglish);
    options.Chinese = GetCheckValue(ui->cbChinese);
    options.Html = GetCheckValue(ui->cbHtml);
    options.FileExist = GetCheckValue(ui->cbFileExist);
    options.NoSubject = GetCheckValue(ui->cbNoSubject);
    options.NoContent = GetCheckValue(ui->cbNoContent);
}
