// PrivateFilterForm ("개인 규칙"): the user's block rules and pass rules
// ("filter.dat") on two tabs. The rule wizard adds and changes rules with
// their rows; the page deletes them. The page writes nothing: "filter.dat"
// is written at shut-down.
#pragma once

#include <cstdint>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

class QTreeWidget;

namespace Ui {
class PrivateFilterForm;
}

namespace settings {

class PrivateFilterForm : public SettingsPage {
    Q_OBJECT

public:
    PrivateFilterForm();
    ~PrivateFilterForm() override;

    // Selects the tab (0 block, 1 pass) and shows the page.
    void ShowPage(int16_t page);

    void cmdBLInsert_Click();
    void cmdPAInsert_Click();
    void cmdBLEdit_Click();
    void cmdPAEdit_Click();
    void cmdBLRemove_Click();
    void cmdPARemove_Click();

protected:
    void StoreControls() override {}
    void WriteStored() override;

private:
    void editSelected(bool block, uint8_t kind, QTreeWidget* list);
    void removeSelected(QTreeWidget* list);

    std::unique_ptr<Ui::PrivateFilterForm> ui;
};

}  // namespace settings
