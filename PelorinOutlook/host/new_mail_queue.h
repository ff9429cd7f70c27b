// The new-mail queue and the start-up scan. A watched folder's new-item event
// only queues the mail and arms the main form's filter timer; each tick
// drains the queue through the check, one mail at a time with the event loop
// run between mails. Once after start-up, the scan timer checks the unread
// mail that arrived while the add-in was not running. A busy flag keeps a
// tick and the scan from running at the same time.
#pragma once

#include <memory>

namespace mailclient::model {
class Item;
}

namespace host {

inline constexpr int kMailQueueSlots = 999;

// Puts the mail (looked up again by its EntryID) into the first free slot and
// enables the filter timer. A mail that finds all 999 slots taken is not
// queued; the first tick that finds the queue drained then scans the watched
// folders, so that it is judged all the same.
void QueueNewMail(const std::shared_ptr<mailclient::model::Item>& item);
// One tick of the filter timer.
void ProcessMailQueue();
void ClearMailQueue();
// The one scan after start-up (the scan timer's tick).
void ScanWatchedFolders();

// Mails waiting in the queue and whether a tick or the scan is running.
int QueuedMailCount();
bool MailQueueBusy();

// The new-mail pop-up's part of a run.
void NewMailPopupEnd();

}  // namespace host
