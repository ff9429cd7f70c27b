#include "mailclient/app/message_rows.h"

#include "mailclient/app/header_elide.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/maildir.h"

#include <QDateTime>

namespace mailclient::app {

namespace {

// Reads a member that not every kind of item has.
template <typename F>
auto orDefault(F&& read, decltype(read()) fallback) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

void MessageRows::clear() {
    rows_.clear();
    byEntryId_.clear();
    session_ = nullptr;
}

void MessageRows::load(const std::shared_ptr<model::MAPIFolder>& folder) {
    clear();
    session_ = &folder->session();
    contacts_ = session_->isContactFolder(folder->entryId());
    {
        const auto items = folder->Items();
        const model::ItemListing& listing = items->listing();
        const int count = listing.size();
        rows_.resize(std::size_t(count));
        byEntryId_.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            rows_[std::size_t(i)].info = listing.at(i);
            byEntryId_.emplace(rows_[std::size_t(i)].info.entryId, i);
        }
    }
    for (int i = 0; i < size(); ++i) {
        Row& row = rows_[std::size_t(i)];
        if (readsThroughItem(row)) {
            readThroughItem(row, item(i));
            continue;
        }
        row.unread = !row.info.seen;
        // Only the date of the header block is decoded here; a message
        // without one takes its file's time, which its item object knows.
        std::optional<std::time_t> received;
        try {
            received = store::receivedTimeOf(store::maildir::readHeaderBlock(row.info.path));
        } catch (const std::exception&) {
            // Renamed or gone since the listing: the item object finds it.
        }
        if (!received) {
            readThroughItem(row, item(i));
            continue;
        }
        row.receivedKnown = true;
        row.received = qint64(*received);
    }
}

bool MessageRows::readsThroughItem(const Row& row) const {
    return contacts_ || row.item || (session_ && session_->liveItem(row.info.entryId));
}

const MessageRows::Row& MessageRows::withTexts(int index) {
    Row& row = rows_[std::size_t(index)];
    if (row.textsRead) return row;
    if (readsThroughItem(row)) {
        readThroughItem(row, item(index));
        return row;
    }
    store::HeaderSummary summary;
    try {
        summary = store::summarizeHeaders(store::maildir::readHeaderBlock(row.info.path));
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
    if (!row.item && session_) row.item = session_->itemObject(row.info);
    return row.item;
}

int MessageRows::indexOf(const std::string& entryId) const {
    auto it = byEntryId_.find(entryId);
    return it == byEntryId_.end() ? -1 : it->second;
}

void MessageRows::refresh(int index, const std::shared_ptr<model::Item>& item) {
    Row& row = rows_[std::size_t(index)];
    row.item = item;
    readThroughItem(row, item);
}

void MessageRows::readThroughItem(Row& row, const std::shared_ptr<model::Item>& item) {
    if (!item) return;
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
