// The spam folders (one default folder, or one per kind of spam) and the
// table of watched folders with its file "folder.lst".
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/vb/vb.h"

namespace mailclient::model {
class Folders;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace engine {

using FolderPtr = std::shared_ptr<mailclient::model::MAPIFolder>;

// Folder names of the four kinds.
inline const QString kDefaultSpamFolderName = QStringLiteral("[펠로린함]");
inline const QString kAdvSpamFolderName = QStringLiteral("[펠로린:광고]");
inline const QString kAdultSpamFolderName = QStringLiteral("[펠로린:성인]");
inline const QString kVirusSpamFolderName = QStringLiteral("[펠로린:악성]");

// The session's name space and the three folders located at start-up by the
// add-in class; the spam-folder procedures and folder walks use them.
inline std::shared_ptr<mailclient::model::NameSpace> OutlookNameSpace;
inline FolderPtr InboxFolder;
inline FolderPtr DeletedItemsFolder;
inline FolderPtr RootFolder;

// The spam-folder objects (nothing when unknown). Their EntryIDs are the
// settings DefaultEntryID, AdvEntryID, AdultEntryID, VirusEntryID.
inline FolderPtr DefaultSpamFolder;
inline FolderPtr AdvSpamFolder;
inline FolderPtr AdultSpamFolder;
inline FolderPtr VirusSpamFolder;

// Finds the spam folders by their EntryIDs, creates the missing ones, merges
// the kind folders into the default one in single-folder mode and places
// them under the chosen parent. Errors in a step are skipped.
void InitSpamFolders();
void CreateSpamFolders();
void PlaceSpamFolder(const FolderPtr& folder);
void RemoveFolder(const FolderPtr& folder);
// Moves every item with a progress dialog; True only when all were moved.
int16_t MoveFolderItems(const FolderPtr& from, const FolderPtr& to);

// The watched-folder table.
inline constexpr int kInspectFolderSlots = 21;  // entries 0 to 20
inline constexpr int kSeenSlots = 2000;         // Seen slots 1 to 2000

struct InspectFolderEntryType {
    QString EntryID;
    QString Path;
    int16_t Watched = vb::True;
    QDateTime LastCheck;
    int16_t NextSeen = 1;
    std::array<QString, kSeenSlots + 1> Seen;
};

inline std::array<InspectFolderEntryType, kInspectFolderSlots> InspectFolderEntry;
inline int16_t InspectFolderCount = 0;

void LoadInspectFolders();
void AddInboxesToInspectFolders();
void SaveInspectFolders();
void ClearInspectFolderHistory(int index);

}  // namespace engine
