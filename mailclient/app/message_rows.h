// What the message list knows of the messages of one folder, row by row.
//
// A big folder must open fast, so the read state and the received time
// (the list's default order) are read for every message at once, from the
// folder's listing and the messages' header blocks, and the sender and the
// subject only when a row is first drawn or the list is sorted by them. No
// item object is made for a row until one is asked for (a selection).
// A message is read through its item object when one is alive (it may
// hold unsaved changes), in a contacts folder, and when its file can't be
// read as listed; otherwise from its file, which gives the same texts.
#pragma once

#include "mailclient/model/store/profile.h"

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mailclient::model {
class Item;
class MAPIFolder;
class Session;
}  // namespace mailclient::model

namespace mailclient::app {

class MessageRows {
public:
    struct Row {
        // The message as listed: one string each, not a copy of the
        // listing's entry (its path holds every component apart).
        std::string entryId;
        std::string file;
        bool seen = false;
        std::shared_ptr<model::Item> item;  // made on first use
        bool unread = false;
        bool receivedKnown = false;
        qint64 received = 0;  // seconds since the epoch; 0 when not known
        bool textsRead = false;
        QString sender, subject;  // shortened as the list shows them
    };

    // Reads the folder's messages in its order; throws when the folder
    // can't be read.
    void load(const std::shared_ptr<model::MAPIFolder>& folder);
    void clear();

    int size() const { return int(rows_.size()); }
    // Read state and received time are there; the texts once read.
    const Row& at(int index) const { return rows_[std::size_t(index)]; }
    // With sender and subject read.
    const Row& withTexts(int index);
    std::shared_ptr<model::Item> item(int index);
    // -1 when the message is not listed.
    int indexOf(const std::string& entryId) const;
    // Reads the row again through `item` (after a change made through it).
    void refresh(int index, const std::shared_ptr<model::Item>& item);

private:
    void readThroughItem(Row& row, const std::shared_ptr<model::Item>& item);
    bool readsThroughItem(const Row& row) const;

    model::Session* session_ = nullptr;
    std::string folderId_;
    bool contacts_ = false;
    std::vector<Row> rows_;
    std::unordered_map<std::string, int> byEntryId_;
};

}  // namespace mailclient::app
