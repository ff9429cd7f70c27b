#include "PelorinOutlook/host/new_mail_queue.h"

#include <QTimer>
#include <array>
#include <exception>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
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

bool isChecked(const ItemPtr& item) {
    return item->Mileage() == QLatin1String(engine::kCheckedMileage);
}

// Checks one mail with the run's reader; the reader's mail is released also
// when a step fails.
void checkOne(PLMapiMessage& reader, const ItemPtr& item) {
    try {
        if (reader.GetMailInfo(item)) {
            engine::CheckMail(reader, true);
            if (popupVisible()) popupSubject(item->Subject());
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
    reader.ReleaseMailInfo();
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
    try {
        filterTimer()->stop();
        busy = true;
        PLMapiMessage reader;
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
            if (!checked) checkOne(reader, item);
            processed = true;
            queue[slot].reset();
            gui::DoEvents();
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
}

void ScanWatchedFolders() {
    bool processed = false;
    try {
        MainForm::instance().OldFilterTimer->stop();
        busy = true;
        PLMapiMessage reader;
        for (int e = 0; e < engine::InspectFolderCount; ++e) {
            const engine::InspectFolderEntryType& entry = engine::InspectFolderEntry[e];
            if (entry.Watched == vb::False || entry.EntryID.isEmpty()) continue;
            try {
                auto folder = engine::OutlookNameSpace->GetFolderFromID(entry.EntryID);
                auto unread = folder->Items()->Restrict(QStringLiteral("[Unread]=true"));
                for (int i = unread->Count(); i >= 1; --i) {
                    ItemPtr item = unread->Item(i);
                    if (isChecked(item)) continue;
                    if (engine::ShuttingDown != vb::False || engine::NewMailWatch == vb::False)
                        break;
                    popupStart();
                    checkOne(reader, item);
                    gui::DoEvents();
                    processed = true;
                    // Mail the check moved away shortens the collection.
                    i = std::min(i, unread->Count() + 1);
                }
            } catch (const std::exception& ex) {
                vb::recordError(ex);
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
