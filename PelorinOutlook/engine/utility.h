// Small shared procedures of the add-in: the four message boxes, Outlook
// folder helpers, emptying the spam folders, the help file, web pages and the
// update manager's Run value. Window helpers live in PelorinOutlook/forms/.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "PelorinCommon/message_box_title.h"
#include "platform/core/scoped_hook.h"

namespace mailclient::model {
class Folders;
class MAPIFolder;
}  // namespace mailclient::model

namespace engine {

using FolderPtr = std::shared_ptr<mailclient::model::MAPIFolder>;

// Title of the four shared boxes.
using pelorin::kMessageBoxTitle;

// text, CR LF, " ERROR : ", CR LF and the description of the last error (vb::Err()).
void ShowErrorMessage(const QString& text);
void ShowInfoMessage(const QString& text);
// Returns gui::vbYes or gui::vbNo.
int AskYesNo(const QString& text);
void ShowErrorText(const QString& text);

// The named folder of the collection, or a new mail folder of that name;
// nothing on failure.
FolderPtr GetOrAddFolder(const std::shared_ptr<mailclient::model::Folders>& folders,
                         const QString& name);
// "Top\Sub\Folder\": names of the folder and its folder parents, top first.
QString GetFolderPath(const FolderPtr& folder);
// The mailbox's top folder above the folder (or the last folder reached).
FolderPtr GetRootFolder(const FolderPtr& folder);
// The first sub-folder named "받은 편지함" or (any case) "inbox".
FolderPtr FindInboxFolder(const FolderPtr& folder);
// The first sub-folder named exactly "지운 편지함".
FolderPtr FindDeletedItemsFolder(const FolderPtr& folder);
// True when the folder is one of the existing spam folders.
bool IsSpamFolder(const FolderPtr& folder);

// Empties the four spam folders with a progress dialog.
void EmptySpamFolders();

// Opens the add-in folder's "pelorin.chm" with the desktop's opener; says so
// when the file is missing or the opener cannot be started.
void ShowHelpFile();
// Opens the page in the default browser; says so, with the address, when no
// browser can be started.
void OpenUrl(const QString& url);
// Starts a program without waiting for it; false when it could not be started.
bool StartProgram(const QString& program, const QStringList& arguments = {});
// Writes HKCU ...\Run "PLOUpdateManager" = add-in folder + "/PLOUpdateManager" (the program has no
// .exe ending here).
void RegisterUpdateManager();

// Starts a program or document (a detached process unless replaced). Returns
// false when it could not be started. SetShellOpener returns the opener it
// replaced; nullptr puts the detached start back. ShellOpenerScope replaces it
// while it lives.
using ShellOpener = std::function<bool(const QString& program, const QStringList& arguments)>;
ShellOpener SetShellOpener(ShellOpener opener);
using ShellOpenerScope = platform::ScopedHook<ShellOpener, &SetShellOpener>;

}  // namespace engine
