// SpecialFilterForm ("특수필터"): the special content rules of the check
// switched on and off: the languages of the subject, HTML mail, attachments,
// mail without subject or body, and mail from the same Exchange server.
#pragma once

#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class SpecialFilterForm;
}

namespace settings {

class SpecialFilterForm : public SettingsPage {
    Q_OBJECT

public:
    SpecialFilterForm();
    ~SpecialFilterForm() override;

    void ShowPage();

protected:
    void StoreControls() override;
    void WriteStored() override;

private:
    std::unique_ptr<Ui::SpecialFilterForm> ui;
};

}  // namespace settings
