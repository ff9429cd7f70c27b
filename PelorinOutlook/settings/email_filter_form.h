// EmailFilterForm ("친구/스패머 관리"): the user's friends and spammers
// ("email.dat") on two tabs. Edits change the list object at once; OK (and
// so every page switch) writes the file.
#pragma once

#include <cstdint>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class EmailFilterForm;
}

namespace settings {

class EmailListTab;

class EmailFilterForm : public SettingsPage {
    Q_OBJECT

public:
    EmailFilterForm();
    ~EmailFilterForm() override;

    // Selects the tab (0 friends, 1 spammers) and shows the page.
    void ShowPage(int16_t page);

    EmailListTab* friendTab() const { return friends_; }
    EmailListTab* spammerTab() const { return spammers_; }

protected:
    void StoreControls() override;
    void WriteStored() override;

private:
    void ShowDetailHelp();

    std::unique_ptr<Ui::EmailFilterForm> ui;
    EmailListTab* friends_ = nullptr;
    EmailListTab* spammers_ = nullptr;
};

}  // namespace settings
