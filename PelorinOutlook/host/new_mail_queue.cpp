#include "PelorinOutlook/host/new_mail_queue.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/unjudged_mail_notice.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/new_mail_form.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;

// Slots 1 to 999; slot 0 is never used.
std::array<ItemPtr, kMailQueueSlots + 1> queue;
bool busy = false;
// Mail arrived while every slot was taken: it is in its folder, unjudged.
bool overflowed = false;

// The new-mail pop-up shows the subjects while a run works.
void popupStart() {
    gui::Load<forms::NewMailForm>()->NewMailStart();
}
bool popupVisible() {
    auto* popup = gui::Loaded<forms::NewMailForm>();
    return popup && popup->isVisible();
}
void popupSubject(const QString& subject) {
    if (auto* popup = gui::Loaded<forms::NewMailForm>()) popup->SetSubject(subject);
}

// Judged: marked, or its verdict waits in an open batch (the event loop runs
// between the mails of a batch run, whose verdicts wait in its batch).
bool isChecked(const ItemPtr& item) {
    return engine::VerdictBatch::Keeps(item->entryId()) ||
           item->Mileage() == QLatin1String(engine::kCheckedMileage);
}

// Checks one mail with the run's reader; the reader's mail is released also
// when a step fails. False when the mail is left unjudged in its folder (its
// verdict could not be applied, or reading it failed): a later scan takes it.
bool checkOne(PLMapiMessage& reader, const ItemPtr& item) {
    bool settled = false;
    try {
        if (reader.GetMailInfo(item)) {
            engine::CheckMail(reader, true, &settled);
            if (popupVisible()) popupSubject(item->Subject());
        } else {
            settled = true;  // not a mail the reader can open
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::NoteMailUnjudged(vb::Err().Description);
    }
    reader.ReleaseMailInfo();
    return settled;
}

// Mail left unjudged (a verdict that could not be applied while the spam
// folder was gone, the profile database busy or the disk full; a folder that
// could not be read) is taken by a scan of the watched folders after a pause,
// doubled after each scan that fails again, up to half a minute.
constexpr int kFirstRetryMs = 2000;
constexpr int kLongestRetryMs = 30000;
// Failures in a row after which a run leaves the rest to that scan: while the
// database is locked each mail would hold the client for the lock's timeout.
constexpr int kFailuresToStop = 3;
std::unique_ptr<QTimer> retryTimer;
int retryDelayMs = kFirstRetryMs;
// Set while the scan that the retry timer started runs: when it leaves mail
// unjudged again, the user is told why (once, engine::NoteRetryFailed).
bool retrying = false;

// The failures of one run.
struct RunFailures {
    int inARow = 0;
    bool any = false;
    // Checks the mail unless the run has stopped judging; false when it is
    // left unjudged.
    bool check(PLMapiMessage& reader, const ItemPtr& item) {
        const bool judged = inARow < kFailuresToStop && checkOne(reader, item);
        settled(judged);
        return judged;
    }
    // A verdict reached its mail, or left it unjudged.
    void settled(bool applied) {
        if (applied) {
            inARow = 0;
            return;
        }
        ++inARow;
        any = true;
    }
};

void retryLater() {
    if (engine::ShuttingDown != vb::False) return;
    if (!retryTimer) {
        retryTimer = std::make_unique<QTimer>();
        retryTimer->setSingleShot(true);
        QObject::connect(retryTimer.get(), &QTimer::timeout, [] {
            retrying = true;
            ScanWatchedFolders();
            retrying = false;
        });
    }
    if (retryTimer->isActive()) return;
    retryTimer->start(retryDelayMs);
    retryDelayMs = std::min(2 * retryDelayMs, kLongestRetryMs);
}

QTimer* filterTimer() {
    return MainForm::instance().FilterTimer;
}

// Enabling a timer that runs already leaves its tick where it was: mail
// arriving faster than the interval must not put the next tick off until
// the arrivals pause (by then the queue could be full and mail dropped).
void enableFilterTimer() {
    QTimer* timer = filterTimer();
    if (!timer->isActive()) timer->start();
}

}  // namespace

void QueueNewMail(const ItemPtr& item) {
    try {
        bool queued = false;
        for (int slot = 1; slot <= kMailQueueSlots; ++slot) {
            if (queue[slot]) continue;
            queue[slot] = engine::OutlookNameSpace->GetItemFromID(item->EntryID());
            queued = true;
            break;
        }
        if (!queued) overflowed = true;
        enableFilterTimer();
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

void ProcessMailQueue() {
    if (busy) return;
    bool processed = false;
    RunFailures failures;
    try {
        filterTimer()->stop();
        busy = true;
        PLMapiMessage reader;
        // The tick's verdicts are applied together (their failures counted
        // as they come), before the event loop runs and at the end.
        engine::VerdictBatch verdicts([&failures](bool applied) { failures.settled(applied); });
        popupStart();
        for (int slot = 1; slot <= kMailQueueSlots; ++slot) {
            ItemPtr item = queue[slot];
            if (!item) continue;
            // A mail queued twice, or checked by the scan while it waited,
            // carries the mark already: it is not judged a second time.
            bool checked = false;
            try {
                checked = isChecked(item);
            } catch (const std::exception& e) {
                vb::recordError(e);
            }
            // Left unjudged, the mail waits in its folder for the scan.
            if (!checked) failures.check(reader, item);
            processed = true;
            queue[slot].reset();
            verdicts.ProcessEvents();
            if (engine::ShuttingDown != vb::False) break;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    try {
        if (processed) {
            enableFilterTimer();
        } else if (popupVisible()) {
            NewMailPopupEnd();
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    busy = false;
    if (failures.any) retryLater();
    // Mail that found the queue full would wait for the next start's scan;
    // once the queue has drained, a scan of the watched folders takes it now.
    if (!processed && overflowed && engine::ShuttingDown == vb::False) {
        overflowed = false;
        ScanWatchedFolders();
    }
}

void ClearMailQueue() {
    for (auto& slot : queue) slot.reset();
    overflowed = false;
    retryTimer.reset();
    retryDelayMs = kFirstRetryMs;
}

void ScanWatchedFolders() {
    // A scan due while a tick runs (its events let timers fire) comes later.
    if (busy) return retryLater();
    bool processed = false;
    RunFailures failures;
    try {
        MainForm::instance().OldFilterTimer->stop();
        busy = true;
        PLMapiMessage reader;
        engine::VerdictBatch verdicts([&failures](bool applied) { failures.settled(applied); });
        for (int e = 0; e < engine::InspectFolderCount; ++e) {
            const engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[e];
            if (entry.Watched == vb::False || entry.EntryID.isEmpty()) continue;
            // A folder that is gone is not watched any more; one that is
            // there but could not be read (the database busy) is read again.
            std::shared_ptr<mailclient::model::MAPIFolder> folder;
            try {
                folder = engine::OutlookNameSpace->GetFolderFromID(entry.EntryID);
            } catch (const std::exception& ex) {
                vb::recordError(ex);
                continue;
            }
            try {
                auto unread = folder->Items()->Restrict(QStringLiteral("[Unread]=true"));
                for (int i = unread->Count(); i >= 1; --i) {
                    ItemPtr item = unread->Item(i);
                    if (isChecked(item)) continue;
                    if (engine::ShuttingDown != vb::False || engine::NewMailWatch == vb::False)
                        break;
                    popupStart();
                    failures.check(reader, item);
                    verdicts.ProcessEvents();
                    processed = true;
                    // Mail the check moved away shortens the collection.
                    i = std::min(i, unread->Count() + 1);
                }
            } catch (const std::exception& ex) {
                vb::recordError(ex);
                engine::NoteMailUnjudged(vb::Err().Description);
                failures.any = true;
            }
            if (engine::ShuttingDown != vb::False || engine::NewMailWatch == vb::False) break;
        }
    } catch (const std::exception& ex) {
        vb::recordError(ex);
    }
    try {
        if (processed) {
            enableFilterTimer();
        } else {
            filterTimer()->stop();
            if (popupVisible()) NewMailPopupEnd();
        }
    } catch (const std::exception& ex) {
        vb::recordError(ex);
    }
    busy = false;
    if (failures.any) {
        const bool wasRetry = retrying;
        retryLater();
        if (wasRetry) engine::NoteRetryFailed();
    } else {
        retryDelayMs = kFirstRetryMs;
    }
}

int QueuedMailCount() {
    int count = 0;
    for (const auto& slot : queue)
        if (slot) ++count;
    return count;
}

bool MailQueueBusy() {
    return busy;
}

void NewMailPopupEnd() {
    if (auto* popup = gui::Loaded<forms::NewMailForm>()) popup->NewMailEnd();
}

}  // namespace host
