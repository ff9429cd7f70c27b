/*
 * Each add() writes the bytes to a temporary file at once and keeps a Pending record: the
 * temporary path, the final name and the row for the database. commit() moves these files into
 * place inside the callback it passes to Profile::recordNewMessages. A failed commit and the
 * destructor both go through discard().
 */
#include "mailclient/model/store/message_batch.h"

#include "mailclient/model/store/entry_id.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/store_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace mailclient::store {

MessageBatch::MessageBatch(Profile& profile, const std::string& folderId)
    : profile_(profile), folder_(profile.folder(folderId)) {}

// After a successful commit pending_ is empty, so this removes only temporary files that were
// never committed.
MessageBatch::~MessageBatch() {
    discard();
}

MessageInfo MessageBatch::add(std::string_view bytes, bool seen) {
    Pending p;
    p.uniq = maildir::newUniqueName();
    p.file = seen ? "cur/" + maildir::curName(p.uniq, "S") : "new/" + p.uniq;
    p.temp = maildir::writeTemporary(folder_.dir, bytes);
    p.info = MessageInfo{newEntryId(), folder_.entryId, folder_.dir / p.file, seen};
    pending_.push_back(std::move(p));
    return pending_.back().info;
}

void MessageBatch::discard() {
    for (const Pending& p : pending_) ::unlink(p.temp.c_str());
    pending_.clear();
}

std::vector<MessageInfo> MessageBatch::commit() {
    std::vector<MessageInfo> done;
    if (pending_.empty()) return done;
    try {
        // Every file whole on disk before any of them gets its name.
        std::vector<fs::path> temps;
        for (const Pending& p : pending_) temps.push_back(p.temp);
        maildir::flushFiles(temps);

        std::vector<Profile::NewMessageRow> rows;
        for (const Pending& p : pending_) rows.push_back({p.info.entryId, p.uniq, p.file});
        // The renames and directory syncs run inside recordNewMessages; a throw from this callback
        // leaves the rows unwritten, which the rollback below relies on.
        profile_.recordNewMessages(folder_.entryId, rows, [&] {
            // A set, so each directory is synced once: three messages in new/ and two in cur/ give
            // two syncs.
            std::set<fs::path> dirs;
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                const Pending& p = pending_[i];
                if (::rename(p.temp.c_str(), p.info.path.c_str()) != 0) {
                    // Saved before the rollback renames, which may overwrite errno.
                    int err = errno;
                    // Take back what was placed: the rows will not be written.
                    for (std::size_t j = 0; j < i; ++j)
                        ::rename(pending_[j].info.path.c_str(), pending_[j].temp.c_str());
                    throw StoreError(
                        StoreErrorKind::Io,
                        "cannot rename into " + p.info.path.string() + ": " + std::strerror(err),
                        err);
                }
                dirs.insert(p.info.path.parent_path());
            }
            // The names durable before the rows that point at them.
            for (const fs::path& dir : dirs) maildir::syncDirectory(dir);
        });
    } catch (...) {
        // Files that the rollback moved back to their temporary names are unlinked here with the
        // rest.
        discard();
        throw;
    }
    // Clearing pending_ keeps the destructor from unlinking names that are now taken, and lets the
    // batch take new messages.
    for (Pending& p : pending_) done.push_back(std::move(p.info));
    pending_.clear();
    return done;
}

}  // namespace mailclient::store
