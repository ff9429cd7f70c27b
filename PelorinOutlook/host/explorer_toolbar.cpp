// PelorinMain's toolbar on the explorer window: the bar "Pelorin" with its
// ten buttons (three of them hidden), made on one explorer at a time and
// removed when it moves to another, and what each button does. The faces
// are MainForm's pictures put on the buttons through the clipboard, whose
// content the user gets back afterwards.
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <vector>

#include "PelorinOutlook/actions/selection_actions.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/start_filtering_form.h"
#include "PelorinOutlook/host/batch_run.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/skip_errors.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "mailclient/model/application.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/item.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

namespace model = mailclient::model;
using ButtonPtr = std::shared_ptr<model::CommandBarButton>;

// One toolbar button: where it is held, its caption, its face in MainForm's
// MenuIconList, whether a group line comes before it, whether it shows, and
// its Click.
struct ButtonDef {
    // Pointer to the PelorinMain member that keeps this button, so one table fills all ten
    // members.
    ButtonPtr PelorinMain::*button;
    const char16_t* caption;
    // Key into MainForm's MenuIconList; two buttons share "pl" and two share "tospam".
    const char* face;
    bool beginGroup;
    // When false, the button is hidden again after it has been given its face, because every
    // button is first made visible.
    bool visible;
    // Member function that the button's Click signal calls on this PelorinMain.
    void (PelorinMain::*click)();
};

// The clipboard holds only the face's picture when PasteFace reads it.
void putFaceOnClipboard(const char* face) {
    gui::Clipboard clipboard;
    clipboard.Clear();
    clipboard.SetData(
        QVariant::fromValue(MainForm::instance().MenuIconList.value(QString::fromLatin1(face))),
        gui::vbCFBitmap);
}

// The mails selected in the active explorer, in the selection's order.
actions::Selection selectedItems(const std::shared_ptr<model::Application>& application) {
    actions::Selection items;
    auto explorer = application ? application->ActiveExplorer() : nullptr;
    // With no application or no active explorer, the selection is empty, and each action receives
    // that empty list.
    if (!explorer) return items;
    auto selection = explorer->Selection();
    // The selection is indexed from 1, so the loop runs from 1 through Count.
    for (int i = 1; i <= selection->Count(); ++i) items.push_back(selection->Item(i));
    return items;
}

}  // namespace

// Inspector windows get no toolbar.
void PelorinMain::MakeInspectorCommandBar(const std::shared_ptr<model::Inspector>&) {}

// The clipboard is backed up first because each face overwrites it. All buttons are created and
// wired before any of them is styled. At the end the clipboard is cleared and then refilled from
// the backup.
void PelorinMain::MakeExplorerCommandBar(const std::shared_ptr<model::Explorer>& Exp) {
    BackupClipboard();
    SkipErrors([&] {
        plMenuBar =
            Exp->CommandBars()->Add(QStringLiteral("Pelorin"), model::msoBarTop, false, true);
    });
    // The ten buttons in their order on the toolbar.
    const std::vector<ButtonDef> buttonDefs = {
        {&PelorinMain::plPelorinButton, u"펠로린", "pl", true, true,
         &PelorinMain::plPelorinButton_Click},
        {&PelorinMain::plOptionButton, u"환경설정", "pl", false, false,
         &PelorinMain::plOptionButton_Click},
        {&PelorinMain::plFilteringButton, u"검사하기", "filtering", true, false,
         &PelorinMain::plFilteringButton_Click},
        {&PelorinMain::plFilterLogButton, u"검사로그", "log", false, false,
         &PelorinMain::plFilterLogButton_Click},
        {&PelorinMain::plToFriendButton, u"친구로추가", "friend", true, true,
         &PelorinMain::plToFriendButton_Click},
        {&PelorinMain::plToSpammerButton, u"스패머로추가", "spammer", false, true,
         &PelorinMain::plToSpammerButton_Click},
        {&PelorinMain::plToSpamMailButton, u"제목으로차단", "tospam", false, true,
         &PelorinMain::plToSpamMailButton_Click},
        {&PelorinMain::plSendWarningButton, u"경고메일", "mail", true, true,
         &PelorinMain::plSendWarningButton_Click},
        {&PelorinMain::plMailInfoButton, u"메일정보", "info", false, true,
         &PelorinMain::plMailInfoButton_Click},
        {&PelorinMain::plDeleteButton, u"스팸함비우기", "tospam", true, true,
         &PelorinMain::plDeleteButton_Click},
    };
    for (const ButtonDef& def : buttonDefs) {
        SkipErrors([&] {
            ButtonPtr button = plMenuBar->Controls()->Add(model::msoControlButton, 1, {}, 0, true);
            // The button is stored before it is connected, so if the connect fails the button is
            // still in its member for styling and for later release.
            this->*def.button = button;
            // The lambda copies the member-function pointer rather than holding def, which refers
            // into a vector that ends with this call.
            connect(button.get(), &model::CommandBarButton::Click, this,
                    [this, click = def.click] { (this->*click)(); });
        });
    }
    SkipErrors([&] {
        plMenuBar->setVisible(true);
        plMenuBar->setEnabled(true);
    });
    for (size_t i = 0; i < buttonDefs.size(); ++i) {
        const ButtonDef& def = buttonDefs[i];
        const ButtonPtr& button = this->*def.button;
        // A button whose Add failed stays null and is skipped; the later buttons still get their
        // captions and faces.
        if (!button) continue;
        // Each step goes on past a failing one: a missing picture or a
        // locked clipboard only leaves that button without its face.
        if (def.beginGroup) SkipErrors([&] { button->setBeginGroup(true); });
        SkipErrors([&] { button->setVisible(true); });
        // Only the first button is explicitly enabled; the others keep whatever state Add gave
        // them.
        if (i == 0) SkipErrors([&] { button->setEnabled(true); });
        SkipErrors([&] { button->setCaption(QString::fromUtf16(def.caption)); });
        SkipErrors([&] { button->setStyle(model::msoButtonIconAndCaption); });
        SkipErrors([&] { putFaceOnClipboard(def.face); });
        SkipErrors([&] { button->setFaceId(0); });
        SkipErrors([&] { button->PasteFace(); });
        // Hiding comes after styling, so a hidden button already carries its caption and face if
        // it is shown later.
        if (!def.visible) SkipErrors([&] { button->setVisible(false); });
    }
    // Removes the last face picture, because RestoreClipboard only adds formats to what is already
    // there.
    SkipErrors([] { gui::Clipboard().Clear(); });
    RestoreClipboard();
}

void PelorinMain::RemoveExplorerCommandBar() {
    // Controls are deleted from last to first so that each deletion leaves the indexes still to be
    // visited unchanged.
    SkipErrors([&] {
        if (!plMenuBar) return;
        auto controls = plMenuBar->Controls();
        for (int i = controls->Count(); i >= 1; --i) controls->Item(i)->Delete();
        plMenuBar->Delete();
    });
    // Release and reset run even when deleting the bar failed, so no button member keeps its
    // connection.
    releaseToolbarButtons();
    plMenuBar.reset();
}

// Drops each button's connections to this object before releasing it, so a button still held
// elsewhere can no longer call a Click handler here.
void PelorinMain::releaseToolbarButtons() {
    for (ButtonPtr* button :
         {&plPelorinButton, &plOptionButton, &plFilteringButton, &plFilterLogButton,
          &plToFriendButton, &plToSpammerButton, &plToSpamMailButton, &plSendWarningButton,
          &plMailInfoButton, &plDeleteButton}) {
        // Buttons that were never created are null and are only reset.
        if (*button) (*button)->disconnect(this);
        button->reset();
    }
}

// Does nothing while no bar exists.
void PelorinMain::EnableToolbar(bool enabled) {
    if (plMenuBar) plMenuBar->setEnabled(enabled);
}

void PelorinMain::plPelorinButton_Click() {
    // Every Click handler runs its action inside SkipErrors, so a failure ends that click without
    // propagating from the signal.
    SkipErrors([] { settings::ShowPageCentred(QStringLiteral("M_Filter")); });
}

void PelorinMain::plOptionButton_Click() {
    SkipErrors([] { settings::ShowPageCentred(QStringLiteral("M_Option")); });
}

void PelorinMain::plFilteringButton_Click() {
    SkipErrors([] {
        // Any value other than vb::False shows the start dialog modally; otherwise the run starts
        // at once with the stored choices.
        if (engine::Option_Filtering_Ask != vb::False)
            gui::ShowModal(gui::Load<forms::StartFilteringForm>());
        else
            StartFiltering();
    });
}

void PelorinMain::plFilterLogButton_Click() {
    SkipErrors([] {
        auto* log = gui::Load<forms::FilterResultForm>();
        // The form is shown and raised, so a log window that is already open comes to the front.
        log->show();
        log->raise();
    });
}

void PelorinMain::plToFriendButton_Click() {
    // The selection is read at click time, from the application held in cur_Application.
    SkipErrors([this] { actions::AddSelectedSendersToFriendList(selectedItems(cur_Application)); });
}

void PelorinMain::plToSpammerButton_Click() {
    SkipErrors(
        [this] { actions::AddSelectedSendersToSpammerList(selectedItems(cur_Application)); });
}

void PelorinMain::plToSpamMailButton_Click() {
    SkipErrors([this] { actions::BlockSelectedSubjects(selectedItems(cur_Application)); });
}

void PelorinMain::plSendWarningButton_Click() {
    SkipErrors([this] { actions::SendWarningToFirstSender(selectedItems(cur_Application)); });
}

void PelorinMain::plMailInfoButton_Click() {
    SkipErrors([this] { actions::ShowFirstMailInfo(selectedItems(cur_Application)); });
}

void PelorinMain::plDeleteButton_Click() {
    const int answer =
        gui::MsgBox(QStringLiteral("지운 메일은 다시 복구할 수 없습니다.") + vb::vbCrLf +
                        QStringLiteral("지금 스팸함을 비우시겠습니까?"),
                    gui::vbInformation + gui::vbYesNo, QStringLiteral("스팸함비우기"));
    // Only an explicit No returns; any other answer goes on to empty the spam folders.
    if (answer == gui::vbNo) return;
    SkipErrors([] { engine::EmptySpamFolders(); });
}

}  // namespace host
