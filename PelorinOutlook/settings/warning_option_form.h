// WarningOptionForm ("경고메일설정"): the outgoing server and port of the
// warning mail with a connection test, and the mail's form: the automatic
// error format, or the user's own subject and text ("warn.dat") with the
// spam mail optionally inside.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "PelorinOutlook/settings/settings_page.h"

namespace Ui {
class WarningOptionForm;
}
namespace gui {
class BackgroundCall;
}

namespace settings {

class WarningOptionForm : public SettingsPage {
    Q_OBJECT

public:
    WarningOptionForm();
    ~WarningOptionForm() override;

    void ShowPage();
    void GetWarnMailOption();
    void SetWarnMailOption();
    // Connects to the server and port in the boxes, beside the interface
    // thread; the result is told when the test has ended. Stores nothing.
    void cmdConnect_Click();

protected:
    void StoreControls() override { SetWarnMailOption(); }
    void WriteStored() override;

private:
    // The error format builds its own text: the warning's controls grey.
    void MailFormChanged();
    void tbPort_Change();
    void ServerTestFinished(int32_t result);

    std::unique_ptr<Ui::WarningOptionForm> ui;
    // The text box's content as the get step left it: a text confirmed
    // unchanged keeps the stored body as it was.
    QString shownBody_;
    gui::BackgroundCall* serverTest_;
};

}  // namespace settings
