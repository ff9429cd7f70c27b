// SpamFolderForm ("스팸폴더관리"): one spam folder or one per kind, where the
// spam folders are made, the emptying period (stored and shown only), and
// emptying them now behind a progress window.
#pragma once

#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class SpamFolderForm;
}

namespace settings {

class SpamFolderForm : public SettingsPage {
    Q_OBJECT

public:
    SpamFolderForm();
    ~SpamFolderForm() override;

    void ShowPage();
    void GetFolderOption();
    // Stores the choices, then binds, makes, places and merges the spam
    // folders at once.
    void SetFolderOption();
    void cmdDelete_Click();

protected:
    void StoreControls() override { SetFolderOption(); }
    void WriteStored() override;

private:
    // Warns once the user moves the spam folders under Deleted Items.
    void optFolderLevel_Toggled(bool checked);

    std::unique_ptr<Ui::SpamFolderForm> ui;
    bool loading_ = false;
};

}  // namespace settings
