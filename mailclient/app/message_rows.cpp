/*
 * Gathers the message list's data for one folder. load copies the folder's listing, then decodes
 * only each message's received date from its file's header block, on a few threads when the folder
 * is big. Rows that must go through an item object are read on the calling thread: those of
 * contact folders, those whose item is live in the session, and those whose file could not be
 * read. withTexts fills sender and subject on first request, and item creates and keeps a row's
 * item object on demand. byEntryId_ maps an entry id to its row index for indexOf and refresh.
 */
#include "mailclient/app/message_rows.h"

#include "mailclient/app/header_elide.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/maildir.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace mailclient::app {

namespace {

// Runs `work` for 0..count-1. Opening a big folder is mostly reading the
// header blocks of its files, so a big folder is read by a few threads.
void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& work) {
    // threads = min(count / 1000, cores, 4). With 2500 messages on 8 cores that is min(2, 8, 4) =
    // 2. With 1999 messages it is 1, or it is 0 when hardware_concurrency reports 0, and both run
    // inline.
    constexpr std::size_t kPerThread = 1000;
    const std::size_t threads =
        std::min<std::size_t>({count / kPerThread, std::thread::hardware_concurrency(), 4});
    if (threads < 2) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        constexpr std::size_t kBatch = 64;
        // Each thread claims the next 64 indices with fetch_add, and the last batch stops at
        // count. Every index reaches exactly one thread, so work must write only its own slot.
        for (std::size_t from; (from = next.fetch_add(kBatch)) < count;)
            for (std::size_t i = from; i < std::min(count, from + kBatch); ++i) work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    // The calling thread works as well, and joins every helper before returning, so the captured
    // locals outlive the helpers.
    run();
    for (std::thread& helper : helpers) helper.join();
}

// Reads a member that not every kind of item has.
template <typename F>
auto orDefault(F&& read, decltype(read()) fallback) -> decltype(read()) {
    try {
        // Any std::exception from read gives the fallback, which must be of read's own return
        // type.
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

void MessageRows::clear() {
    rows_.clear();
    byEntryId_.clear();
    folderId_.clear();
    session_ = nullptr;
}

void MessageRows::load(const std::shared_ptr<model::MAPIFolder>& folder) {
    clear();
    // session_ is a raw pointer into the folder's session. item and readsThroughItem use it later,
    // and clear sets it to null.
    session_ = &folder->session();
    folderId_ = folder->entryId();
    // In a contact folder, readsThroughItem is true for every row.
    contacts_ = session_->isContactFolder(folder->entryId());
    {
        const auto items = folder->Items();
        const model::ItemListing& listing = items->listing();
        const int count = listing.size();
        rows_.resize(std::size_t(count));
        byEntryId_.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const store::MessageInfo& listed = listing.at(i);
            Row& row = rows_[std::size_t(i)];
            row.entryId = listed.entryId;
            row.file = listed.path.native();
            row.seen = listed.seen;
            // emplace keeps the first index when an entry id is listed twice.
            byEntryId_.emplace(row.entryId, i);
        }
    }
    // Which rows must be read through their item objects is decided here,
    // on this thread, like everything that touches the objects.
    std::vector<char> fromFile(rows_.size());
    // Decided before the threads start, so the workers only read file paths and write received[i].
    for (std::size_t i = 0; i < rows_.size(); ++i) fromFile[i] = !readsThroughItem(rows_[i]);
    // Only the date of the header block is decoded here.
    std::vector<std::optional<std::time_t>> received(rows_.size());
    forEachIndex(rows_.size(), [&](std::size_t i) {
        if (!fromFile[i]) return;
        try {
            received[i] = store::receivedTimeOf(store::maildir::readHeaderBlock(rows_[i].file));
        } catch (const std::exception&) {
            // Renamed or gone since the listing: the item object finds it.
        }
    });
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        // readThroughItem also sets the row's sender, subject and textsRead, so withTexts will not
        // read this row again.
        if (!fromFile[i] || !received[i]) {
            // A message without a date takes its file's time, which its
            // item object knows.
            readThroughItem(row, item(int(i)));
            continue;
        }
        // The read state comes from the listing's seen flag, not from an item.
        row.unread = !row.seen;
        row.receivedKnown = true;
        row.received = qint64(*received[i]);
    }
}

bool MessageRows::readsThroughItem(const Row& row) const {
    // True for contact folders, for rows that already hold an item, and for entry ids the session
    // has a live item for.
    return contacts_ || row.item || (session_ && session_->liveItem(row.entryId));
}

const MessageRows::Row& MessageRows::withTexts(int index) {
    Row& row = rows_[std::size_t(index)];
    // After the first call the row is cached. A file that cannot be read falls back to the item
    // object.
    if (row.textsRead) return row;
    if (readsThroughItem(row)) {
        readThroughItem(row, item(index));
        return row;
    }
    store::HeaderSummary summary;
    try {
        summary = store::summarizeHeaders(store::maildir::readHeaderBlock(row.file));
    } catch (const std::exception&) {
        readThroughItem(row, item(index));
        return row;
    }
    // What a mail's SenderName and Subject give.
    row.sender = elidedHeaderText(QString::fromStdString(store::shownName(summary.sender)));
    row.subject = elidedHeaderText(QString::fromStdString(summary.subject));
    row.textsRead = true;
    return row;
}

std::shared_ptr<model::Item> MessageRows::item(int index) {
    Row& row = rows_[std::size_t(index)];
    // The MessageInfo is rebuilt from the row, so the session makes the object without listing
    // again. After clear, session_ is null and the row's empty item is returned.
    if (!row.item && session_) {
        store::MessageInfo info;
        info.entryId = row.entryId;
        info.folderId = folderId_;
        info.path = row.file;
        info.seen = row.seen;
        row.item = session_->itemObject(info);
    }
    return row.item;
}

int MessageRows::indexOf(const std::string& entryId) const {
    auto it = byEntryId_.find(entryId);
    return it == byEntryId_.end() ? -1 : it->second;
}

void MessageRows::refresh(int index, const std::shared_ptr<model::Item>& item) {
    Row& row = rows_[std::size_t(index)];
    // Keeps the given item object and reads every field through it again.
    row.item = item;
    readThroughItem(row, item);
}

void MessageRows::readThroughItem(Row& row, const std::shared_ptr<model::Item>& item) {
    if (!item) return;
    // Sender falls back from name to address to FullName, for contacts. Subject falls back to
    // Email1Address only for items that are neither mail nor meeting requests. An unknown date
    // leaves receivedKnown false and received 0.
    row.unread = orDefault([&] { return item->UnRead(); }, false);
    QString sender = orDefault([&] { return item->SenderName(); }, QString());
    if (sender.isEmpty()) sender = orDefault([&] { return item->SenderEmailAddress(); }, QString());
    if (sender.isEmpty()) sender = orDefault([&] { return item->FullName(); }, QString());
    QString subject = orDefault([&] { return item->Subject(); }, QString());
    if (subject.isEmpty() && item->Class() != model::olMail &&
        item->Class() != model::olMeetingRequest)
        subject = orDefault([&] { return item->Email1Address(); }, QString());
    row.sender = elidedHeaderText(sender);
    row.subject = elidedHeaderText(subject);
    row.textsRead = true;
    const QDateTime received = orDefault([&] { return item->ReceivedTime(); }, QDateTime());
    row.receivedKnown = received.isValid();
    row.received = received.isValid() ? received.toSecsSinceEpoch() : 0;
}

}  // namespace mailclient::app
