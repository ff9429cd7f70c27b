#include "PelorinOutlook/settings/spam_option_form.h"

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/page_controls.h"
#include "platform/gui/message_box_service.h"
#include "ui_spam_option_form.h"

namespace settings {

SpamOptionForm::SpamOptionForm()
    : SettingsPage(QStringLiteral("M_Filter_Process"), forms::SpamOptionFormId),
      ui(std::make_unique<Ui::SpamOptionForm>()) {
    ui->setupUi(pageArea());
    optProcess = {ui->optProcess_0, ui->optProcess_1, ui->optProcess_2, ui->optProcess_3};
    // The reaction runs for the program's selection as for the user's, so a
    // stored option the client refuses is refused while the page opens.
    for (int n = 0; n < int(optProcess.size()); ++n)
        connect(optProcess[n], &QRadioButton::toggled, this, [this, n](bool on) {
            if (on) optProcess_Click(n);
        });
    LoadFrame();
    // A stored option outside 0 to 3 selects no button; OK then keeps it.
    const int16_t stored = engine::Option_Process_NewIndex;
    if (stored >= 0 && stored < int(optProcess.size())) optProcess[stored]->setChecked(true);
    SetBox(ui->cbSpamRead, engine::Option_Spam_Read);
}

SpamOptionForm::~SpamOptionForm() = default;

void SpamOptionForm::optProcess_Click(int index) {
    if (index != 1 || engine::IsSecuredOutlook2000 == vb::False) return;
    gui::MsgBox(QStringLiteral("아웃룩 2000 에서 보안업데이트가 된 경우는 이 기능을") + vb::vbCrLf +
                    QStringLiteral("아직 지원하지 않습니다."),
                gui::vbOKOnly, QString(), this);
    optProcess[0]->setChecked(true);
}

void SpamOptionForm::StoreControls() {
    for (int n = 0; n < int(optProcess.size()); ++n)
        if (optProcess[n]->isChecked()) {
            engine::Option_Process_NewIndex = int16_t(n);
            break;
        }
    engine::Option_Spam_Read = BoxValue(ui->cbSpamRead);
}

void SpamOptionForm::ShowPage() {
    showBesideMainForm();
}

void SpamOptionForm::WriteStored() {
    engine::SaveFilterOptions();
}

}  // namespace settings
