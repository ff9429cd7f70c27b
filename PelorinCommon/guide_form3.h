// Setup guide, page 3 ("펠로린 가이드 - 필터 사용 설정"): which filters are
// used, and the two modes that receive only friends' (and pass-rule) mail.
#pragma once

#include <cstdint>
#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm3;
}

class GuideForm3 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm3(QWidget* parent = nullptr);
    ~GuideForm3() override;

    int ShowGuide();
    // Keeps the two "only" boxes exclusive (Action 1: the friends-only box
    // was clicked, 2: the friends-and-pass box, 0: neither) and disables the
    // other five filters while one of them is on.
    void FilterOptionStatus(int16_t Action);

protected:
    void storeControls() override;

private:
    void enableOtherFilters(bool enabled);

    std::unique_ptr<Ui::GuideForm3> ui;
};
