/*
 * Manages the four spam folders (default, adult, advertising, malicious) and the list of watched
 * folders kept in "folder.lst". InitSpamFolders resolves each folder from its saved EntryID.
 * CreateSpamFolders makes any folders that are missing for the current Option_Folder_Manage and
 * Option_Folder_Level. PlaceSpamFolder moves each folder under the parent that Option_Folder_Level
 * selects. For a single spam folder, the folders of the other kinds are emptied into the default
 * folder and removed. LoadInspectFolders and SaveInspectFolders keep
 * InspectFolderEntry/InspectFolderCount in step with the file, and inboxes found in the name space
 * are always added to the list.
 */
#include "PelorinOutlook/engine/spam_folders.h"

#include <exception>
#include <functional>

#include "PelorinOutlook/engine/progress_hook.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/system_text_file.h"
#include "PelorinOutlook/engine/utility.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/skip_errors.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

// Field separator in each "folder.lst" line: EntryID, Path and an optional Watched flag.
const QString kSeparator = QStringLiteral("//");
constexpr int32_t kObjectNotSet = 91;

// One kind of spam folder: its object and its EntryID setting.
struct SpamKind {
    // The fields are references to the module-wide folder and EntryID setting, so copying a
    // SpamKind and assigning through it changes those globals.
    FolderPtr& folder;
    QString& entryId;
    const QString& name;
};

// default, adult, advertising, malicious: the order of every walk here.
std::array<SpamKind, 4> kinds() {
    // A new array is built on every call, but it holds only references. The code below identifies
    // the default kind by comparing addresses.
    return {SpamKind{DefaultSpamFolder, DefaultEntryID, kDefaultSpamFolderName},
            SpamKind{AdultSpamFolder, AdultEntryID, kAdultSpamFolderName},
            SpamKind{AdvSpamFolder, AdvEntryID, kAdvSpamFolderName},
            SpamKind{VirusSpamFolder, VirusEntryID, kVirusSpamFolderName}};
}

FolderPtr folderFromId(const QString& entryId) {
    // An empty id or a missing name space gives null without calling the client. A lookup that
    // throws is recorded and also gives null, which callers treat as a folder that no longer
    // exists.
    if (entryId.isEmpty() || !OutlookNameSpace) return nullptr;
    try {
        return OutlookNameSpace->GetFolderFromID(entryId);
    } catch (const std::exception& e) {
        vb::recordError(e);
        return nullptr;
    }
}

QDateTime tenMinutesAgo() {
    return vb::DateAdd(QStringLiteral("n"), -10, vb::Now());
}

bool readBoolean(const QString& text, int16_t& value) {
    const QString t = vb::Trim(text);
    // Returns true only when the text was understood, and leaves value unchanged otherwise. For
    // example, " true " gives True, "0" gives False, "2.5" gives True, and "yes" returns false.
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return value = vb::True, true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return value = vb::False, true;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok) return false;
    value = vb::fromBool(number != 0);
    return true;
}

}  // namespace

void InitSpamFolders() {
    // Runs first, so that every later step sees null for a folder that is gone.
    for (SpamKind kind : kinds())
        vb::SkipErrors([&] {
            // A folder whose EntryID no longer resolves is gone: forget the
            // object so that it is made again below.
            kind.folder = folderFromId(kind.entryId);
        });

    if (Option_Folder_Manage == 0) {
        vb::SkipErrors([] {
            if (!DefaultSpamFolder) CreateSpamFolders();
        });
        // Moves the mail of each other kind into the default folder, then deletes the emptied
        // folder and forgets its EntryID. If the move returns False (same folder or cancelled),
        // that folder is kept.
        for (SpamKind kind : kinds()) {
            if (&kind.folder == &DefaultSpamFolder) continue;
            vb::SkipErrors([&] {
                if (!kind.folder || !DefaultSpamFolder) return;
                if (MoveFolderItems(kind.folder, DefaultSpamFolder) == vb::False) return;
                RemoveFolder(kind.folder);
                kind.entryId.clear();
                kind.folder = nullptr;
            });
        }
    } else if (Option_Folder_Manage == 1) {
        // If any one of the four folders is missing, CreateSpamFolders runs. It adds only the
        // missing folders and moves the existing ones into place.
        vb::SkipErrors([] {
            if (!DefaultSpamFolder || !AdultSpamFolder || !AdvSpamFolder || !VirusSpamFolder)
                CreateSpamFolders();
        });
    }

    // Runs for every value of Option_Folder_Manage, so folders that already exist follow a change
    // of Option_Folder_Level.
    for (SpamKind kind : kinds()) vb::SkipErrors([&] { PlaceSpamFolder(kind.folder); });
}

void CreateSpamFolders() {
    try {
        std::shared_ptr<mailclient::model::Folders> parent;
        // 0 selects the Inbox, 1 selects Deleted Items, and any other value selects the top
        // folder. parent is filled only for values 0 to 2.
        const FolderPtr& parentFolder = Option_Folder_Level == 0   ? InboxFolder
                                        : Option_Folder_Level == 1 ? DeletedItemsFolder
                                                                   : RootFolder;
        if (Option_Folder_Level >= 0 && Option_Folder_Level <= 2) {
            // A missing parent raises an error, which the catch below turns into the error
            // message.
            if (!parentFolder)
                vb::Err().Raise(kObjectNotSet, QStringLiteral("Object variable not set"));
            parent = parentFolder->Folders();
        }
        for (SpamKind kind : kinds()) {
            // With a single spam folder, only the default kind is made or moved.
            if (Option_Folder_Manage == 0 && &kind.folder != &DefaultSpamFolder) continue;
            if (!kind.folder)
                kind.folder = GetOrAddFolder(parent, kind.name);
            else
                PlaceSpamFolder(kind.folder);
        }
        // Saves the EntryID of every folder that now exists, so the next start can find each
        // folder with folderFromId.
        for (SpamKind kind : kinds())
            if (kind.folder) kind.entryId = kind.folder->EntryID();
        SaveSpamFolderIds();
    } catch (const std::exception& e) {
        vb::recordError(e);
        ShowErrorMessage(QStringLiteral("스팸함을 생성할 수 없습니다.") + vb::vbCrLf +
                         QStringLiteral("펠로린이 정상적으로 동작하지 않습니다."));
    }
}

void PlaceSpamFolder(const FolderPtr& folder) {
    if (!folder) return;
    // The target is looked up in the folder's own store, not in the default store.
    const FolderPtr root = GetRootFolder(folder);
    FolderPtr target;
    switch (Option_Folder_Level) {
        case 0:
            target = FindInboxFolder(root);
            break;
        case 1:
            target = FindDeletedItemsFolder(root);
            break;
        case 2:
            target = root;
            break;
        default:
            return;
    }
    if (!target) return;
    auto parent = std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(folder->Parent());
    // Compares EntryIDs rather than objects, because two objects for the same folder need not be
    // equal. A folder already under the target is not moved.
    if (parent && parent->EntryID() == target->EntryID()) return;
    folder->MoveTo(target);
}

void RemoveFolder(const FolderPtr& folder) {
    if (!folder) return;
    try {
        auto parent = std::dynamic_pointer_cast<mailclient::model::MAPIFolder>(folder->Parent());
        if (!parent) return;
        auto folders = parent->Folders();
        // Folders is 1-based. The first match found from the end is removed, and the loop stops
        // there.
        for (int n = folders->Count(); n >= 1; --n) {
            if (folders->Item(n)->EntryID() == folder->EntryID()) {
                folders->Remove(n);
                return;
            }
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

int16_t MoveFolderItems(const FolderPtr& from, const FolderPtr& to) {
    // Gives False and moves nothing when source and target are the same folder.
    if (from->EntryID() == to->EntryID()) return vb::False;
    auto items = from->Items();
    const int count = items->Count();
    std::unique_ptr<ProcessProgress> progress = CreateProcessProgress();
    progress->SetProcessForm(
        count, from->Name() + QStringLiteral("->") + to->Name() + QStringLiteral(" 메일 이동중.."),
        QStringLiteral("메일이동"));
    gui::DoEvents();
    // Walks from the last item down because each Move takes the item out of the source collection,
    // so lower indices stay valid. The progress value counts up: with count 5, n = 5 shows 1 and n
    // = 1 shows 5.
    for (int n = count; n >= 1; --n) {
        // Cancelling from the progress window stops the walk and returns False. Items already
        // moved stay in the target folder.
        if (!progress->IsProcess()) {
            progress->Unload();
            return vb::False;
        }
        items->Item(n)->Move(to);
        progress->SetCurrentValue(count - n + 1);
        gui::DoEvents();
    }
    progress->Unload();
    return vb::True;
}

void ClearInspectFolderHistory(int index) {
    if (index < 0 || index >= kInspectFolderSlots) return;
    InspectFolderEntryType& entry = InspectFolderEntry[index];
    // Seen is used from index 1 to kSeenSlots, and NextSeen is reset to the first of these.
    for (int n = 1; n <= kSeenSlots; ++n) entry.Seen[n].clear();
    entry.NextSeen = 1;
}

void LoadInspectFolders() {
    // Clears the entries and sets the count to 0 before reading, so a missing file leaves only the
    // inboxes added at the end.
    for (int n = 0; n < kInspectFolderSlots - 1; ++n) {
        InspectFolderEntryType& entry = InspectFolderEntry[n];
        entry.EntryID.clear();
        entry.Path.clear();
        entry.Watched = vb::True;
        entry.LastCheck = tenMinutesAgo();
        ClearInspectFolderHistory(n);
    }
    InspectFolderCount = 0;

    if (const std::optional<QStringList> lines = ReadSystemTextLines(InspectFileListPath)) {
        for (const QString& line : *lines) {
            if (vb::Trim(line).isEmpty()) continue;
            const QStringList parts = line.split(kSeparator);
            // A line needs at least EntryID and Path. Lines whose EntryID no longer resolves are
            // dropped, and any lines beyond the table's capacity are skipped.
            if (parts.size() < 2) continue;
            if (!folderFromId(parts[0])) continue;
            if (InspectFolderCount >= kInspectFolderSlots) continue;
            InspectFolderEntryType& entry = InspectFolderEntry[InspectFolderCount];
            entry.EntryID = parts[0];
            entry.Path = parts[1];
            entry.Watched = vb::True;
            // Watched stays True when the third field is missing or cannot be read. For example,
            // "id//path//False" gives False.
            if (parts.size() >= 3) readBoolean(parts[2], entry.Watched);
            entry.LastCheck = tenMinutesAgo();
            ++InspectFolderCount;
        }
    }
    AddInboxesToInspectFolders();
}

void AddInboxesToInspectFolders() {
    if (!OutlookNameSpace) return;
    vb::SkipErrors([] {
        auto tops = OutlookNameSpace->Folders();
        const int topCount = tops->Count();
        for (int t = 1; t <= topCount; ++t) {
            vb::SkipErrors([&] {
                auto subs = tops->Item(t)->Folders();
                const int subCount = subs->Count();
                for (int n = 1; n <= subCount; ++n) {
                    vb::SkipErrors([&] {
                        FolderPtr folder = subs->Item(n);
                        const QString name = folder->Name();
                        // Matches the Korean inbox name exactly, or "inbox" in any case, and only
                        // among the direct subfolders of each top-level folder.
                        if (name != QStringLiteral("받은 편지함") &&
                            vb::LCase(name) != QStringLiteral("inbox"))
                            return;
                        const QString id = folder->EntryID();
                        // Skips an inbox already listed by EntryID, so loading several times adds
                        // no duplicates.
                        for (int e = 0; e < InspectFolderCount; ++e)
                            if (InspectFolderEntry[e].EntryID == id) return;
                        if (InspectFolderCount >= kInspectFolderSlots) return;
                        InspectFolderEntryType& entry = InspectFolderEntry[InspectFolderCount];
                        entry.EntryID = id;
                        entry.Path = GetFolderPath(folder);
                        entry.Watched = vb::True;
                        entry.LastCheck = tenMinutesAgo();
                        ++InspectFolderCount;
                    });
                }
            });
        }
    });
}

void SaveInspectFolders() {
    QString text;
    for (int n = 0; n < InspectFolderCount && n < kInspectFolderSlots; ++n) {
        const InspectFolderEntryType& entry = InspectFolderEntry[n];
        // Writes the same "EntryID//Path//True|False" layout that LoadInspectFolders reads, one
        // line per entry, each ending with CR LF.
        text += entry.EntryID + kSeparator + entry.Path + kSeparator +
                (entry.Watched != vb::False ? QStringLiteral("True") : QStringLiteral("False")) +
                vb::vbCrLf;
    }
    WriteSystemText(InspectFileListPath, text);
}

}  // namespace engine
