// OnlineFilterForm ("온라인필터"): the filter grade, 0 to 2; online rules
// apply when their grade is not above it. The chosen grade's description
// stands in front of the other two.
#pragma once

#include <QRadioButton>
#include <array>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class OnlineFilterForm;
}

namespace settings {

class OnlineFilterForm : public SettingsPage {
    Q_OBJECT

public:
    OnlineFilterForm();
    ~OnlineFilterForm() override;

    // Option button i was selected: its description comes to the front.
    void optFilterGrade_Click(int index);

protected:
    void StoreControls() override;
    void WriteStored() override;

private:
    std::unique_ptr<Ui::OnlineFilterForm> ui;
    // optFilterGrade(0..2); the index is the grade.
    std::array<QRadioButton*, 3> optFilterGrade{};
};

}  // namespace settings
