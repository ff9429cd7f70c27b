// The batch run: checks the mail already stored in the current folder (with
// or without its sub-folders) or in every mail folder of every store, from
// the last item of each folder to the first, restricted by the checked mark
// and the unread state, reporting to the progress window and letting the
// event loop run after each mail. The progress window's cancel button stops
// it between two mails. The product's spam folders are not checked; their
// sub-folders are.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace mailclient::model {
class Folders;
class MAPIFolder;
}  // namespace mailclient::model

namespace host {

// Zeroes the four run counters (checked, pass, normal, spam).
void ResetRunCounters();
// Zeroes the counters, then runs over every folder or over the current one,
// as the stored choices say.
void StartFiltering();
void FilterCurrentFolder();
void FilterAllFolders();
// Adds the number of mail folders in the tree; other folders are neither
// counted nor entered.
void CountMailFolders(int32_t& count, const std::shared_ptr<mailclient::model::Folders>& folders);
// Checks each mail folder of the tree in collection order; false when the
// run was cancelled.
bool FilterFolderTree(int32_t& folderNumber,
                      const std::shared_ptr<mailclient::model::Folders>& folders);
// Checks the folder's (restricted) items.
void FilterFolder(const std::shared_ptr<mailclient::model::MAPIFolder>& folder);
// Pushes the four counters to the progress window.
void UpdateRunCounters();
// Ends a run in progress and closes its window (the shut-down).
void CloseFilteringProgress();

// The restriction of a folder's items for the re-check and read-mail
// choices; empty when every item is checked.
QString BatchRestriction(bool again, bool readMail);

}  // namespace host
