/*
 * Edits the watched-folder list. The constructor fills a checkable view from the engine's table,
 * the insert button adds folders picked in the mail client, and delete removes the highlighted
 * rows. Each row keeps the folder's entry ID in a data role beside the path shown. StoreControls
 * clears the table, copies the rows into it, lets the engine add the Inboxes, saves it, and
 * rebinds the new-mail events.
 */
#include "PelorinOutlook/settings/inspector_folder_form.h"

#include <QDateTime>
#include <QTreeWidget>
#include <exception>

#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/store/profile.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_inspector_folder_form.h"

namespace settings {
namespace {

// The user adds folders while the list is shorter than this; the table's
// remaining records are left for the stores' Inboxes.
constexpr int kMaxListedFolders = 15;
// The table records OK resets before it writes the list.
constexpr int kResetRecords = 20;
constexpr int kEntryIdRole = Qt::UserRole;

// A mail folder that is not one of the spam folders.
bool canBeWatched(const engine::FolderPtr& folder) {
    // Only folders whose default item type is mail qualify. A spam folder that is not set is
    // skipped in the comparison.
    if (folder->DefaultItemType() != mailclient::store::kMailItems) return false;
    const QString id = folder->EntryID();
    for (const engine::FolderPtr& spam : {engine::DefaultSpamFolder, engine::AdvSpamFolder,
                                          engine::AdultSpamFolder, engine::VirusSpamFolder})
        if (spam && spam->EntryID() == id) return false;
    return true;
}

}  // namespace

InspectorFolderForm::InspectorFolderForm()
    : SettingsPage(QStringLiteral("M_Option_Inspector"), NoOptionFormId),
      ui(std::make_unique<Ui::InspectorFolderForm>()) {
    ui->setupUi(pageArea());
    LoadFrame();
    // Both bounds are checked, so a count larger than the table's slots never reads past it.
    for (int n = 0; n < engine::InspectFolderCount && n < engine::kInspectFolderSlots; ++n) {
        const engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[n];
        // Any stored value other than vb::False shows as ticked.
        addRow(entry.Path, entry.EntryID, entry.Watched != vb::False);
    }
    connect(ui->cmdInsert, &PelorinControl::PLImageButton::Click, this,
            &InspectorFolderForm::cmdInsert_Click);
    connect(ui->cmdDelete, &PelorinControl::PLImageButton::Click, this,
            &InspectorFolderForm::cmdDelete_Click);
}

InspectorFolderForm::~InspectorFolderForm() = default;

void InspectorFolderForm::addRow(const QString& path, const QString& entryId, bool watched) {
    auto* row = new QTreeWidgetItem(ui->FolderList, {path});
    row->setData(0, kEntryIdRole, entryId);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, watched ? Qt::Checked : Qt::Unchecked);
}

void InspectorFolderForm::cmdInsert_Click() {
    if (ui->FolderList->topLevelItemCount() >= kMaxListedFolders) {
        gui::MsgBox(QStringLiteral("더 이상 감시 폴더를 추가하실 수 없습니다."), gui::vbInformation,
                    QStringLiteral("펠로린"), this);
        return;
    }
    if (!engine::OutlookNameSpace) return;
    // Picks again until the user cancels the picker, which returns null, or picks a folder that
    // can be watched. Every refused pick shows the box.
    for (;;) {
        engine::FolderPtr folder;
        try {
            folder = engine::OutlookNameSpace->PickFolder();
            if (!folder) return;
            if (canBeWatched(folder)) {
                addRow(engine::GetFolderPath(folder), folder->EntryID(), true);
                return;
            }
        } catch (const std::exception& e) {
            // A folder that can't be read is not offered for watching.
            vb::recordError(e);
            // A throw before a folder came back ends the insert. A throw after it, while checking
            // the folder or reading its path, counts as a refused folder.
            if (!folder) return;
        }
        gui::MsgBox(QStringLiteral("감시할 수 없는 편지함 입니다."), gui::vbOKOnly, QString(),
                    this);
    }
}

void InspectorFolderForm::cmdDelete_Click() {
    QTreeWidget* list = ui->FolderList;
    // Walking backwards keeps the indices still to visit valid as rows are taken out. Each taken
    // row is deleted here.
    for (int n = list->topLevelItemCount() - 1; n >= 0; --n)
        if (list->topLevelItem(n)->isSelected()) delete list->takeTopLevelItem(n);
}

void InspectorFolderForm::StoreControls() {
    const QDateTime now = QDateTime::currentDateTime();
    // Every reset record ends up empty and watched, checked as of now, with its history cleared,
    // so records beyond the new count hold nothing from before.
    for (int n = 0; n < kResetRecords; ++n) {
        engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[n];
        entry.EntryID.clear();
        entry.Path.clear();
        entry.Watched = vb::True;
        entry.LastCheck = now;
        engine::ClearInspectFolderHistory(n);
    }
    int16_t count = 0;
    QTreeWidget* list = ui->FolderList;
    // Rows beyond kInspectFolderSlots are not stored. With three rows, records 0 to 2 take them in
    // view order and the count becomes 3.
    for (int n = 0; n < list->topLevelItemCount() && count < engine::kInspectFolderSlots; ++n) {
        const QTreeWidgetItem* row = list->topLevelItem(n);
        engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[count];
        entry.EntryID = row->data(0, kEntryIdRole).toString();
        entry.Path = row->text(0);
        entry.Watched = row->checkState(0) == Qt::Checked ? vb::True : vb::False;
        entry.LastCheck = now;
        ++count;
    }
    engine::InspectFolderCount = count;
    // The count is set before the engine adds the Inboxes and saves the table.
    engine::AddInboxesToInspectFolders();
    engine::SaveInspectFolders();
    // Storing takes hold at once: the new-item events follow the new table.
    if (host::MainAddIn) host::MainAddIn->InitInspectorFolder();
}

}  // namespace settings
