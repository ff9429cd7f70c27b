// Setup guide, page 2 ("펠로린 가이드 - 필터 등급 설정"): the filter grade,
// with a description of the chosen grade.
#pragma once

#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm2;
}
class QRadioButton;

class GuideForm2 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm2(QWidget* parent = nullptr);
    ~GuideForm2() override;

    int ShowGuide();
    // Brings the description of grade `Index` to the front.
    void optFilterGrade_Click(int Index);
    QRadioButton* optFilterGrade(int Index) const;

protected:
    void storeControls() override;

private:
    std::unique_ptr<Ui::GuideForm2> ui;
};
