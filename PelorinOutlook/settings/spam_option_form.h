// SpamOptionForm ("스팸처리"): the processing applied to spam mail when the
// deciding rule has none of its own, and whether spam is marked as read.
#pragma once

#include <QRadioButton>
#include <array>
#include <cstdint>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class SpamOptionForm;
}

namespace settings {

class SpamOptionForm : public SettingsPage {
    Q_OBJECT

public:
    SpamOptionForm();
    ~SpamOptionForm() override;

    // Option button i was selected, by the user or by the program.
    void optProcess_Click(int index);
    void ShowPage();

protected:
    void StoreControls() override;
    void WriteStored() override;

private:
    std::unique_ptr<Ui::SpamOptionForm> ui;
    // optProcess(0..3); the index is the processing option's code.
    std::array<QRadioButton*, 4> optProcess{};
};

}  // namespace settings
