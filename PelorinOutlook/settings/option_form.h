// OptionForm ("환경설정"): the confirmation boxes, the progress window
// options and the update reminder's term.
#pragma once

#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class OptionForm;
}

namespace settings {

class OptionForm : public SettingsPage {
    Q_OBJECT

public:
    OptionForm();
    ~OptionForm() override;

    void GetUIOption();
    void SetUIOption();
    // The argument is not used.
    void ShowPage(int16_t page = 0);

protected:
    void StoreControls() override { SetUIOption(); }
    void WriteStored() override;

private:
    std::unique_ptr<Ui::OptionForm> ui;
};

}  // namespace settings
