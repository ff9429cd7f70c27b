// PelorinMain's 20 watched-folder slots and the test of each added item
// before it is queued.
#include <exception>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/vb/vb.h"

namespace host {

namespace model = mailclient::model;

// Slots run from 1 to kWatchedFolderSlots. Each one is disconnected before it is dropped, so no
// ItemAdd handler can reach this object afterwards.
void PelorinMain::ClearInspectorFolder() {
    for (int slot = 1; slot <= kWatchedFolderSlots; ++slot) {
        if (FolderItems[slot]) FolderItems[slot]->disconnect(this);
        FolderItems[slot].reset();
    }
}

// Entry i goes to slot i + 1. An entry that throws is recorded and skipped, so the remaining
// entries are still watched.
void PelorinMain::InitInspectorFolder() {
    ClearInspectorFolder();
    for (int i = 0; i < engine::InspectFolderCount; ++i) {
        try {
            const engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[i];
            if (entry.Watched != vb::False) SetInspectorFolder(int16_t(i + 1), entry.EntryID);
        } catch (const std::exception& e) {
            vb::recordError(e);
        }
    }
}

// Indices out of range are ignored. The new folder's items are fetched before the old slot is
// disconnected, so a folder that cannot be found leaves the slot's previous watch in place.
void PelorinMain::SetInspectorFolder(int16_t Index, const QString& EntryID) {
    if (Index < 1 || Index > kWatchedFolderSlots) return;
    try {
        auto items = engine::OutlookNameSpace->GetFolderFromID(EntryID)->Items();
        if (FolderItems[Index]) FolderItems[Index]->disconnect(this);
        FolderItems[Index] = items;
        // The handler captures the slot index by value; CheckItem receives it.
        connect(items.get(), &model::Items::ItemAdd, this,
                [this, Index](std::shared_ptr<model::Item> item) { CheckItem(Index, item); });
    } catch (const std::exception& e) {
        // A folder that is not open any more is simply not watched.
        vb::recordError(e);
    }
}

void PelorinMain::CheckItem(int16_t, const std::shared_ptr<model::Item>& Item) {
    // Nothing is queued while filtering or new-mail watching is off.
    if (engine::Option_Filter_Use == vb::False || engine::NewMailWatch == vb::False) return;
    if (!Item) return;
    bool queue = false;
    try {
        // Only unread mail not already carrying the checked mileage is queued.
        queue = Item->Class() == model::olMail &&
                Item->Mileage() != QLatin1String(engine::kCheckedMileage) && Item->UnRead();
    } catch (const std::exception& e) {
        // An item that can't be read is left to the check's own tests.
        vb::recordError(e);
        queue = true;
    }
    if (queue) QueueNewMail(Item);
}

// Returns null for an index outside 1..kWatchedFolderSlots rather than reading the slot array.
std::shared_ptr<model::Items> PelorinMain::folderItems(int index) const {
    if (index < 1 || index > kWatchedFolderSlots) return nullptr;
    return FolderItems[index];
}

}  // namespace host
