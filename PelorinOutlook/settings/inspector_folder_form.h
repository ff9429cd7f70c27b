// InspectorFolderForm ("감시폴더"): the folders whose new mail is checked.
// OK rewrites the watched-folder table from the list, adds every store's
// Inbox, saves "folder.lst" and binds the folders' new-item events again at
// once.
#pragma once

#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class InspectorFolderForm;
}

namespace settings {

class InspectorFolderForm : public SettingsPage {
    Q_OBJECT

public:
    InspectorFolderForm();
    ~InspectorFolderForm() override;

    // Adds a folder picked in the mail client's folder picker.
    void cmdInsert_Click();
    // Removes the highlighted rows.
    void cmdDelete_Click();

protected:
    void StoreControls() override;

private:
    void addRow(const QString& path, const QString& entryId, bool watched);

    std::unique_ptr<Ui::InspectorFolderForm> ui;
};

}  // namespace settings
