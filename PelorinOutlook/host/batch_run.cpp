#include "PelorinOutlook/host/batch_run.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "PelorinOutlook/host/filtering_progress.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/skip_errors.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/message_box_service.h"

namespace host {
namespace {

namespace model = mailclient::model;
using FolderPtr = std::shared_ptr<model::MAPIFolder>;
using ItemPtr = std::shared_ptr<model::Item>;

constexpr int kMailFolderType = 0;

// EntryIDs of the mail the current run has checked. A re-check run would
// otherwise check a mail again in each later folder the check moves it to,
// and count it each time.
std::unordered_set<std::string> checkedThisRun;

bool on(int16_t value) {
    return value != vb::False;
}

// A call on the progress window; the window may be gone (closed by the
// user), and its display failures never stop the run.
template <class Call>
void report(Call&& call) {
    SkipErrors([&] {
        if (FilteringProgress* window = FilteringProgressWindow(false)) call(*window);
    });
}

void beginRun() {
    checkedThisRun.clear();
    FilteringProgressWindow(true)->ShowProcess();
    while (BatchRunning == vb::False) gui::DoEvents();
}

void endRun() {
    if (FilteringProgress* window = FilteringProgressWindow(false))
        window->EndFiltering();
    else
        BatchRunning = vb::False;
}

// The run ends with the error box; the progress window stays as it is, so
// the user sees how far it came and closes it.
void showRunFailure(const std::exception& e) {
    vb::recordError(e);
    const QString failed = QStringLiteral("검사도중 오류가 발생했습니다.");
    report([&](FilteringProgress& p) { p.SetComment(failed); });
    engine::ShowErrorMessage(failed);
}

FolderPtr currentFolder() {
    std::shared_ptr<model::Explorer> explorer =
        OutlookApplication ? OutlookApplication->ActiveExplorer() : nullptr;
    FolderPtr folder = explorer ? explorer->CurrentFolder() : nullptr;
    if (!folder) throw vb::Error(91, QStringLiteral("Object variable not set"));
    return folder;
}

void countChecked() {
    int16_t& checked = engine::Counters().checked;
    if (checked < INT16_MAX) ++checked;
}

// Checks one mail; a mail the reader cannot open is counted nowhere.
void checkMail(PLMapiMessage& reader, const std::shared_ptr<model::Item>& item) {
    if (!checkedThisRun.insert(item->entryId()).second) return;
    // Judged by the new-mail queue while the event loop ran, its verdict
    // waiting in the queue's batch.
    if (engine::VerdictBatch::Keeps(item->entryId())) return;
    if (reader.GetMailInfo(item)) {
        engine::CheckMail(reader, false);
        countChecked();
        UpdateRunCounters();
    }
    reader.ReleaseMailInfo();
}

}  // namespace

QString BatchRestriction(bool again, bool readMail) {
    if (!again && !readMail) return QStringLiteral("[Mileage]<>\"PL\" And [UnRead]=true");
    if (!again) return QStringLiteral("[Mileage]<>\"PL\"");
    if (!readMail) return QStringLiteral("[UnRead]=true");
    return {};
}

void ResetRunCounters() {
    engine::Counters() = engine::RunCounters{};
}

void StartFiltering() {
    ResetRunCounters();
    if (engine::Option_Filtering_Folder != 0)
        FilterAllFolders();
    else
        FilterCurrentFolder();
}

void FilterCurrentFolder() {
    try {
        beginRun();
        const FolderPtr folder = currentFolder();
        if (on(engine::Option_Filtering_SubFolder)) {
            int32_t count = 0;
            CountMailFolders(count, folder->Folders());
            report([&](FilteringProgress& p) { p.SetFolderMaximum(count + 1); });
            // The chosen folder itself is checked whatever it holds.
            FilterFolder(folder);
            report([](FilteringProgress& p) { p.SetFolderCount(1); });
            int32_t number = 1;
            FilterFolderTree(number, folder->Folders());
        } else {
            report([](FilteringProgress& p) { p.SetFolderMaximum(1); });
            FilterFolder(folder);
            report([](FilteringProgress& p) { p.SetFolderCount(1); });
        }
        endRun();
    } catch (const std::exception& e) {
        showRunFailure(e);
    }
}

void FilterAllFolders() {
    try {
        beginRun();
        const auto stores = engine::OutlookNameSpace->Folders();
        int32_t count = 0;
        CountMailFolders(count, stores);
        report([&](FilteringProgress& p) { p.SetFolderMaximum(count); });
        int32_t number = 0;
        FilterFolderTree(number, stores);
        endRun();
    } catch (const std::exception& e) {
        showRunFailure(e);
    }
}

void CountMailFolders(int32_t& count, const std::shared_ptr<model::Folders>& folders) {
    for (int f = 1; f <= folders->Count(); ++f) {
        const FolderPtr folder = folders->Item(f);
        if (folder->DefaultItemType() != kMailFolderType) continue;
        ++count;
        if (auto sub = folder->Folders()) CountMailFolders(count, sub);
    }
}

bool FilterFolderTree(int32_t& folderNumber, const std::shared_ptr<model::Folders>& folders) {
    for (int f = 1; f <= folders->Count(); ++f) {
        if (BatchRunning == vb::False) return false;
        const FolderPtr folder = folders->Item(f);
        if (folder->DefaultItemType() != kMailFolderType) continue;
        ++folderNumber;
        if (!engine::IsSpamFolder(folder)) FilterFolder(folder);
        report([&](FilteringProgress& p) { p.SetFolderCount(folderNumber); });
        if (auto sub = folder->Folders())
            if (!FilterFolderTree(folderNumber, sub)) return false;
    }
    return true;
}

void FilterFolder(const FolderPtr& folder) {
    PLMapiMessage reader;
    std::shared_ptr<model::Items> items;
    try {
        items = folder->Items();
        const bool again = on(engine::Option_Filtering_Again);
        const QString filter = BatchRestriction(again, on(engine::Option_Filtering_ReadMail));
        // Without re-check an empty folder is left unrestricted.
        if (!filter.isEmpty() && !(!again && items->Count() == 0)) items = items->Restrict(filter);
    } catch (const std::exception& e) {
        // A folder whose items can't be taken is skipped without a word.
        vb::recordError(e);
        return;
    }
    const QString path = engine::GetFolderPath(folder);
    report([&](FilteringProgress& p) { p.SetCurrentFolderName(path); });
    const int32_t n = items->Count();
    if (n == 0) {
        report([](FilteringProgress& p) { p.SetNoMailCount(); });
        UpdateRunCounters();
        return;
    }
    report([&](FilteringProgress& p) { p.SetMailMaximum(n); });
    // The folder's verdicts are applied together, before the event loop runs
    // and at the end; the counters follow each.
    engine::VerdictBatch verdicts([](bool) { UpdateRunCounters(); });
    // From the last item to the first: a checked mail that leaves the folder
    // or the restriction only shortens the part already walked, and mail
    // arriving meanwhile lies beyond it.
    for (int32_t i = n; i >= 1; --i) {
        if (BatchRunning == vb::False) break;
        // Mail taken away below the walk while the event loop ran (deleted
        // by the user, moved by the new-mail check) shortens the rest too.
        i = std::min(i, items->Count());
        if (i < 1) break;
        const ItemPtr item = items->Item(i);
        if (item->Class() == model::olMail) checkMail(reader, item);
        report([&](FilteringProgress& p) { p.SetMailCount(n - i + 1); });
        verdicts.ProcessEvents();
    }
}

void UpdateRunCounters() {
    const engine::RunCounters c = engine::Counters();
    report([&](FilteringProgress& p) { p.SetFilterVariable(c.checked, c.pass, c.normal, c.spam); });
}

void CloseFilteringProgress() {
    // Closing by itself at the end may already have taken the window away.
    SkipErrors([] {
        if (FilteringProgress* window = FilteringProgressWindow(false)) window->EndFiltering();
    });
    SkipErrors([] {
        if (FilteringProgress* window = FilteringProgressWindow(false)) window->Unload();
    });
    BatchRunning = vb::False;
}

}  // namespace host
