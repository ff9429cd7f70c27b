/*
 * Gives the add-in's shared message boxes one common title. It walks Outlook folders through their
 * folder parents and their named sub-folders, empties the spam folders behind a cancellable
 * progress dialog, and opens the help file, web pages and programs through one replaceable opener.
 * The folder lookups catch model exceptions, record them with vb::recordError and return null, so
 * callers test the result. ShowHelpFile, OpenUrl and StartProgram all call the single static
 * opener that SetShellOpener swaps. RegisterUpdateManager writes the Run value and then an
 * autostart entry.
 */
#include "PelorinOutlook/engine/utility.h"

#include <QFileInfo>
#include <QProcess>
#include <array>
#include <exception>
#include <utility>

#include "PelorinCommon/autostart_entry.h"
#include "PelorinOutlook/engine/progress_hook.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace engine {

using mailclient::model::MAPIFolder;
using mailclient::model::olFolder;

namespace {

// Returns null when there is no parent or when its Class is not olFolder. That ends the upward
// walks in GetFolderPath and GetRootFolder at the top folder.
std::shared_ptr<MAPIFolder> folderParent(const FolderPtr& folder) {
    auto parent = folder->Parent();
    if (!parent || parent->Class() != olFolder) return nullptr;
    return std::dynamic_pointer_cast<MAPIFolder>(parent);
}

// Visits the collection from 1 to Count, since its indexes are one-based, and returns the first
// match. An exception ends the search, is recorded, and gives null.
FolderPtr findSubFolder(const FolderPtr& folder, const std::function<bool(const QString&)>& match) {
    if (!folder) return nullptr;
    try {
        auto folders = folder->Folders();
        const int count = folders->Count();
        for (int n = 1; n <= count; ++n) {
            auto sub = folders->Item(n);
            if (sub && match(sub->Name())) return sub;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    return nullptr;
}

bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

ShellOpener& shellOpener() {
    static ShellOpener opener = startDetached;
    return opener;
}

}  // namespace

// Reads vb::Err().Description when it is called, so it must be called while the causing error is
// still the last one.
void ShowErrorMessage(const QString& text) {
    gui::MsgBox(
        text + vb::vbCrLf + QStringLiteral(" ERROR : ") + vb::vbCrLf + vb::Err().Description,
        gui::vbCritical, kMessageBoxTitle);
}

void ShowInfoMessage(const QString& text) {
    gui::MsgBox(text, gui::vbInformation, kMessageBoxTitle);
}

int AskYesNo(const QString& text) {
    return gui::MsgBox(text, gui::vbYesNo + gui::vbInformation, kMessageBoxTitle);
}

void ShowErrorText(const QString& text) {
    gui::MsgBox(text, gui::vbCritical, kMessageBoxTitle);
}

// Any exception from Item(name) is taken to mean "not there". A missing folder is made with
// olFolderInbox, and a failed Add is recorded and gives null.
FolderPtr GetOrAddFolder(const std::shared_ptr<mailclient::model::Folders>& folders,
                         const QString& name) {
    if (!folders) return nullptr;
    try {
        if (auto existing = folders->Item(name)) return existing;
    } catch (const std::exception&) {
        // Not there: added below.
    }
    try {
        return folders->Add(name, mailclient::model::olFolderInbox);
    } catch (const std::exception& e) {
        vb::recordError(e);
        return nullptr;
    }
}

// Prepends each name on the way up. For the Inbox this gives "개인 폴더\받은 편지함\", and a null folder
// gives "".
QString GetFolderPath(const FolderPtr& folder) {
    QString path;
    for (FolderPtr f = folder; f; f = folderParent(f)) path = f->Name() + u'\\' + path;
    return path;
}

// A top folder or a null folder comes back unchanged. After an exception, the last folder reached
// is returned.
FolderPtr GetRootFolder(const FolderPtr& folder) {
    FolderPtr reached = folder;
    try {
        while (reached) {
            FolderPtr parent = folderParent(reached);
            if (!parent) break;
            reached = parent;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    return reached;
}

FolderPtr FindInboxFolder(const FolderPtr& folder) {
    return findSubFolder(folder, [](const QString& name) {
        // The Korean name must match exactly, while the English name matches in any case through
        // LCase.
        return name == QStringLiteral("받은 편지함") || vb::LCase(name) == QStringLiteral("inbox");
    });
}

FolderPtr FindDeletedItemsFolder(const FolderPtr& folder) {
    return findSubFolder(folder,
                         [](const QString& name) { return name == QStringLiteral("지운 편지함"); });
}

// Compares EntryIDs, not pointers, so another object for the same folder still matches.
bool IsSpamFolder(const FolderPtr& folder) {
    if (!folder) return false;
    const QString id = folder->EntryID();
    for (const FolderPtr& spam :
         {DefaultSpamFolder, AdvSpamFolder, AdultSpamFolder, VirusSpamFolder})
        if (spam && spam->EntryID() == id) return true;
    return false;
}

void EmptySpamFolders() {
    std::unique_ptr<ProcessProgress> progress;
    try {
        // Emptied in this order. A cancel in one folder skips all later ones.
        const std::array<FolderPtr, 4> folders{DefaultSpamFolder, AdultSpamFolder, AdvSpamFolder,
                                               VirusSpamFolder};
        int32_t total = 0;
        for (const FolderPtr& f : folders)
            if (f) total += f->Items()->Count();
        // With nothing to remove, no dialog is created.
        if (total == 0) return;

        progress = CreateProcessProgress();
        progress->SetProcessForm(total, QStringLiteral("스팸 폴더함을 비우고 있습니다."),
                                 QStringLiteral("스팸폴더함비우기"));
        int32_t done = 0;
        bool cancelled = false;
        for (const FolderPtr& f : folders) {
            if (!f || cancelled) continue;
            auto items = f->Items();
            // Runs backward from Count, so each removal does not shift an index still to be
            // visited.
            for (int n = items->Count(); n >= 1; --n) {
                items->Remove(n);
                ++done;
                // Checked after each removal, so the mail just removed stays removed and is
                // counted in done even when the user cancels.
                if (!progress->IsProcess()) {
                    cancelled = true;
                    break;
                }
                progress->SetCurrentValue(done);
                // Lets the dialog handle its cancel button between removals.
                gui::DoEvents();
            }
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    // The dialog goes away on an error too.
    if (progress) progress->Unload();
}

ShellOpener SetShellOpener(ShellOpener opener) {
    // An empty opener is replaced by startDetached, so shellOpener is never empty. The opener that
    // was replaced is returned.
    return std::exchange(shellOpener(), opener ? std::move(opener) : ShellOpener(startDetached));
}

void ShowHelpFile() {
    const QString help =
        QString::fromStdString((platform::paths::appDir() / "pelorin.chm").string());
    // The desktop's opener says nothing of a missing file or of no program to
    // open it: the user would press the button and see nothing happen.
    if (!QFileInfo::exists(help)) {
        ShowInfoMessage(QStringLiteral("도움말 파일을 찾을 수 없습니다.") + vb::vbCrLf + help);
        return;
    }
    if (!shellOpener()(QStringLiteral("xdg-open"), {help}))
        ShowInfoMessage(QStringLiteral("도움말 파일을 열 수 없었습니다.") + vb::vbCrLf + help);
}

void OpenUrl(const QString& url) {
    if (!shellOpener()(QStringLiteral("xdg-open"), {url}))
        ShowInfoMessage(
            QStringLiteral("웹 브라우저를 실행할 수 없어 다음 페이지를 열지 못했습니다.") +
            vb::vbCrLf + url);
}

bool StartProgram(const QString& program, const QStringList& arguments) {
    return shellOpener()(program, arguments);
}

void RegisterUpdateManager() {
    using namespace platform;
    constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    HKEY key = 0;
    // Opens the Run key, or creates it if it cannot be opened. If both fail, the function returns
    // without writing anything.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition) != ERROR_SUCCESS)
            return;
    }
    const std::string program =
        codepage::utf8ToCp949((platform::paths::appDir() / "PLOUpdateManager").string());
    RegSetValueExA(key, "PLOUpdateManager", 0, REG_SZ,
                   reinterpret_cast<const unsigned char*>(program.c_str()),
                   static_cast<DWORD>(program.size() + 1));
    RegCloseKey(key);
    // Reached only once the Run key was opened or created. It writes the same unconverted path as
    // an autostart entry.
    WriteAutostartEntry(QStringLiteral("PLOUpdateManager"),
                        QString::fromStdString((paths::appDir() / "PLOUpdateManager").string()));
}

}  // namespace engine
