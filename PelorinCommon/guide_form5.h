// Setup guide, page 5 ("펠로린 가이드 - 스팸 처리 옵션"): what is done to
// spam, and whether it is marked read. Passing it stops the guide from
// showing at start.
#pragma once

#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm5;
}
class QRadioButton;

class GuideForm5 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm5(QWidget* parent = nullptr);
    ~GuideForm5() override;

    int ShowGuide();
    QRadioButton* optProcess(int Index) const;

protected:
    void storeControls() override;

private:
    std::unique_ptr<Ui::GuideForm5> ui;
};
