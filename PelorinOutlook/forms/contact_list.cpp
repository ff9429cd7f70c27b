/*
 * Walks every folder tree of the name space and adds, to a list widget, the first e-mail address
 * of each item in the folders whose default item type is contacts. The folders are walked depth
 * first, and items are read by 1-based index.
 */
#include "PelorinOutlook/forms/contact_list.h"

#include <QListWidget>
#include <exception>

#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/vb/vb.h"

namespace forms {
namespace {

using FolderPtr = std::shared_ptr<mailclient::model::MAPIFolder>;

constexpr int kContactItem = 2;  // a folder's DefaultItemType for contacts

void walkContactFolders(const FolderPtr& folder, QListWidget* list) {
    if (folder->DefaultItemType() == kContactItem) {
        auto items = folder->Items();
        const int count = items->Count();
        for (int n = 1; n <= count; ++n) {
            // An item that fails is skipped and the rest of the folder is still read; blank
            // addresses are skipped, the others added untrimmed, duplicates included.
            try {
                const QString address = items->Item(n)->Email1Address();
                if (!vb::Trim(address).isEmpty()) list->addItem(address);
            } catch (const std::exception& e) {
                vb::recordError(e);
            }
        }
    }
    auto folders = folder->Folders();
    const int count = folders->Count();
    // Subfolders are walked for every folder, contact folder or not; a failure here or in Items()
    // ends the whole walk in FillContactList, keeping the rows added so far.
    for (int n = 1; n <= count; ++n) walkContactFolders(folders->Item(n), list);
}

}  // namespace

void FillContactList(QListWidget* list) {
    if (!list || !engine::OutlookNameSpace) return;
    try {
        auto tops = engine::OutlookNameSpace->Folders();
        const int count = tops->Count();
        for (int n = 1; n <= count; ++n) walkContactFolders(tops->Item(n), list);
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

}  // namespace forms
