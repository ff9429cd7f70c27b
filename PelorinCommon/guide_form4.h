// Setup guide, page 4 ("펠로린 가이드 - 특수 필터 설정"): the eight special
// filters, by character set of the subject and by mail format.
#pragma once

#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm4;
}

class GuideForm4 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm4(QWidget* parent = nullptr);
    ~GuideForm4() override;

    int ShowGuide();

protected:
    void storeControls() override;

private:
    std::unique_ptr<Ui::GuideForm4> ui;
};
