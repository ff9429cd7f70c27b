// Delivering many messages into one folder at once.
//
// A message on its own costs a flush of its file, a sync of its directory
// and a database commit. A batch writes each message to the folder's tmp/ as
// it comes, and commit() then flushes all the files, renames them into new/
// or cur/, syncs those directories once and records every message in one
// database transaction that commits last. So after a crash at any moment a
// message is either missing or whole in its folder, and no database row names
// a file that is not there (a placed file without a row is picked up as new
// mail by the next listing). Messages not committed when the batch ends are
// dropped with their temporary files.
#pragma once

#include "mailclient/model/store/profile.h"

#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store {

class MessageBatch {
public:
    // Throws StoreError(NotFound) for an unknown folder.
    MessageBatch(Profile& profile, const std::string& folderId);
    ~MessageBatch();
    MessageBatch(const MessageBatch&) = delete;
    MessageBatch& operator=(const MessageBatch&) = delete;

    // Writes the message to tmp/. Its EntryID and final path are decided now;
    // it appears in the folder with them when the batch commits.
    MessageInfo add(std::string_view bytes, bool seen);
    std::size_t pending() const { return pending_.size(); }

    // Places every pending message and records it; afterwards the batch is
    // empty and takes new messages. On an error nothing of the pending
    // messages is recorded, their temporary files are removed and the error
    // is thrown.
    std::vector<MessageInfo> commit();

private:
    struct Pending {
        MessageInfo info;
        fs::path temp;
        std::string uniq;
        std::string file;  // "new/<uniq>" or "cur/<uniq>:2,S"
    };
    void discard();

    Profile& profile_;
    FolderInfo folder_;
    std::vector<Pending> pending_;
};

}  // namespace mailclient::store
