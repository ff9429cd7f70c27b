// FilterUseForm ("필터설정"): filtering as a whole, each stage of the check,
// and the two modes that receive only friends' mail, or only friends' and
// pass rules' mail. The modes exclude each other and grey the stage switches.
#pragma once

#include <cstdint>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class FilterUseForm;
}

namespace settings {

class FilterUseForm : public SettingsPage {
    Q_OBJECT

public:
    FilterUseForm();
    ~FilterUseForm() override;

    // Keeps the boxes consistent: 0 from the master switch and the load
    // step, 1 from the only-friends box, 2 from the friends-and-pass box.
    void FilterOptionStatus(int16_t action);
    void GetFilterOption();
    void SetFilterOption();
    void ShowPage();

protected:
    void StoreControls() override { SetFilterOption(); }
    void WriteStored() override;

private:
    std::unique_ptr<Ui::FilterUseForm> ui;
};

}  // namespace settings
