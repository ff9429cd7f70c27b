/*
 * Backs the spam folder page: two radio buttons for folder management, three for folder level and
 * a combo of emptying periods. GetFolderOption copies these from the engine::Option_Folder_*
 * values, and SetFolderOption copies them back and then calls engine::InitSpamFolders. OK runs
 * SetFolderOption and then engine::SaveFolderOptions. The delete button empties the spam folders
 * after a Yes/No question and stamps Option_Folder_Day with the current time.
 */
#include "PelorinOutlook/settings/spam_folder_form.h"

#include <QDateTime>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/main_form.h"
#include "platform/gui/message_box_service.h"
#include "ui_spam_folder_form.h"

namespace settings {
namespace {

// This is the line break placed between the two lines of each message text.
const QString kCrLf = QStringLiteral("\r\n");

// The emptying periods offered, in days (0: never).
constexpr int kTermDays[] = {0, 1, 2, 3, 5, 7, 10, 20, 30};

}  // namespace

SpamFolderForm::SpamFolderForm()
    : SettingsPage(QStringLiteral("M_Option_Spam"), forms::SpamFolderFormId),
      ui(std::make_unique<Ui::SpamFolderForm>()) {
    // setupUi must run first: the loop below sets item data on the combo it creates, and LoadFrame
    // reads tabFrame's properties.
    ui->setupUi(pageArea());
    // The .ui lists the captions; each item carries its period in days.
    for (int n = 0; n < ui->cbFolderTerm->count() && n < int(std::size(kTermDays)); ++n)
        ui->cbFolderTerm->setItemData(n, kTermDays[n]);
    LoadFrame();
    // The options are loaded before the toggled signal is connected, and loading_ guards the
    // handler as well, so checking buttons here shows no warning.
    GetFolderOption();
    // Only level 1's toggled signal is connected, so the warning appears only when that button
    // becomes checked.
    connect(ui->optFolderLevel_1, &QRadioButton::toggled, this,
            &SpamFolderForm::optFolderLevel_Toggled);
    connect(ui->cmdDelete, &PelorinControl::PLImageButton::Click, this,
            &SpamFolderForm::cmdDelete_Click);
}

SpamFolderForm::~SpamFolderForm() = default;

void SpamFolderForm::ShowPage() {
    showBesideMainForm();
}

void SpamFolderForm::GetFolderOption() {
    loading_ = true;
    (engine::Option_Folder_Manage == 0 ? ui->optFolderManage_0 : ui->optFolderManage_1)
        ->setChecked(true);
    // A stored level outside 0 to 2 checks none of the three buttons. If the user then picks none,
    // SetFolderOption keeps the stored level.
    QRadioButton* const levels[] = {ui->optFolderLevel_0, ui->optFolderLevel_1,
                                    ui->optFolderLevel_2};
    if (engine::Option_Folder_Level >= 0 && engine::Option_Folder_Level <= 2)
        levels[engine::Option_Folder_Level]->setChecked(true);
    // findData returns -1 for a period the combo does not offer, which clears the selection; a
    // stored 4, for example, matches no item.
    ui->cbFolderTerm->setCurrentIndex(ui->cbFolderTerm->findData(int(engine::Option_Folder_Term)));
    loading_ = false;
}

void SpamFolderForm::SetFolderOption() {
    // Management is 0 only when its first button is checked; anything else stores 1.
    engine::Option_Folder_Manage = ui->optFolderManage_0->isChecked() ? 0 : 1;
    if (ui->optFolderLevel_0->isChecked()) engine::Option_Folder_Level = 0;
    if (ui->optFolderLevel_1->isChecked()) engine::Option_Folder_Level = 1;
    if (ui->optFolderLevel_2->isChecked()) engine::Option_Folder_Level = 2;
    // No period selected (a stored value the list does not offer) keeps it.
    if (ui->cbFolderTerm->currentIndex() >= 0)
        engine::Option_Folder_Term = int16_t(ui->cbFolderTerm->currentData().toInt());
    engine::InitSpamFolders();
}

// This skips unchecking, and any toggle made while GetFolderOption fills the controls.
void SpamFolderForm::optFolderLevel_Toggled(bool checked) {
    if (!checked || loading_) return;
    gui::MsgBox(QStringLiteral("지운 편지함에 스팸편지함을 넣는 경우는 , 지운 편지함을 삭제하면") +
                    kCrLf + QStringLiteral("스팸편지함도 같이 삭제되므로 주의하세요."),
                gui::vbInformation, QStringLiteral("펠로린"), this);
}

void SpamFolderForm::cmdDelete_Click() {
    const int answer =
        gui::MsgBox(QStringLiteral("지운 메일은 다시 복구할 수 없습니다.") + kCrLf +
                        QStringLiteral("지금 스팸함을 비우시겠습니까?"),
                    gui::vbYesNo + gui::vbQuestion, QStringLiteral("스팸함비우기"), this);
    // Only an explicit No stops here; any other answer empties the folders.
    if (answer == gui::vbNo) return;
    // Nothing in the settings window takes input while the folders empty.
    MainForm::instance().EnabledPelorin(false);
    setEnabled(false);
    engine::EmptySpamFolders();
    // The emptying time is recorded only after EmptySpamFolders returns.
    engine::Option_Folder_Day = QDateTime::currentDateTime();
    setEnabled(true);
    MainForm::instance().EnabledPelorin(true);
}

// cmdOK_Click calls this right after SetFolderOption, so it writes the values just stored in
// memory.
void SpamFolderForm::WriteStored() {
    engine::SaveFolderOptions();
}

}  // namespace settings
