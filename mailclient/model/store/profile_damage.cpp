/*
 * Detects a damaged profile database, moves it and its log files aside under a free timestamped
 * name, and keeps a process-wide list of profiles whose index was made again. checkDatabase and
 * checkFileLength report damage as text, empty when there is none, and keepDatabaseAside renames
 * without overwriting. recordRebuilt logs each rebuild to stderr and appends it to the list, which
 * takeRebuiltProfiles drains under the same mutex. DirectoryLock holds an exclusive flock on the
 * profile directory while it lives.
 */
#include "mailclient/model/store/profile_damage.h"
#include "platform/core/file_steps.h"

#include "mailclient/model/store/sqlite_db.h"
#include "mailclient/model/store/store_error.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace mailclient::store {
namespace {

namespace fs = std::filesystem;

// Guards gRebuilt, which recordRebuilt and takeRebuiltProfiles may reach from different threads.
std::mutex gMutex;
std::vector<RebuiltProfile> gRebuilt;

bool isDamageCode(SqliteDb& db) {
    // Masking keeps the primary result code, so extended variants of NOTADB and CORRUPT count as
    // damage too.
    const int code = sqlite3_errcode(db.handle()) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only EINVAL or ENOSYS mean the flag is unsupported; any other error, EEXIST included,
    // returns false with errno left for the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

std::vector<RebuiltProfile> takeRebuiltProfiles() {
    std::lock_guard lock(gMutex);
    std::vector<RebuiltProfile> taken;
    // Swapping empties the list in the same locked step, so each entry is handed out once.
    taken.swap(gRebuilt);
    return taken;
}

namespace damage {

std::string checkDatabase(SqliteDb& db, const char* schema) {
    try {
        db.exec(schema);
        // Reads every page once (without the index cross-checks of a full
        // integrity check): the first error, or "ok".
        Statement check(db, "PRAGMA quick_check(1)");
        // A check that yields no row counts as damage and is reported as "no answer".
        const std::string answer = check.step() ? check.text(0) : std::string("no answer");
        return answer == "ok" ? std::string() : answer;
    } catch (const StoreError& e) {
        // Only SQLite damage codes become a report; lock or I/O errors propagate, so a busy
        // database is never set aside.
        if (isDamageCode(db)) return e.what();
        throw;
    }
}

std::string checkFileLength(const fs::path& dir) {
    constexpr std::uintmax_t kHeaderSize = 100;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(dir / "profile.db", ec);
    // A missing file, or one of at least 100 bytes, is not flagged here; 0 bytes with no log gives
    // "has 0 bytes".
    if (ec || size >= kHeaderSize) return {};
    const std::uintmax_t log = fs::file_size(dir / "profile.db-wal", ec);
    if (!ec && log > 0) return {};  // a new database whose pages are all in its log
    return "the database file has " + std::to_string(size) + " bytes, less than its header";
}

fs::path keepDatabaseAside(const fs::path& dir) {
    const fs::path database = dir / "profile.db";
    const std::string base = database.string() + ".damaged-" + platform::FileTimeStamp();
    // Tries base, then base-2 up to base-999; an empty path means no name was free or the rename
    // failed otherwise.
    for (int n = 1; n < 1000; ++n) {
        const fs::path kept = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        bool taken = false;
        // Skips a name whose log names exist, so moved logs never land on another kept database's
        // files.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            taken = taken || fs::exists(kept.string() + suffix, ec);
        if (taken) continue;
        if (!renameNoReplace(database, kept)) {
            // Another process took this name between the check and the rename, so the next name is
            // tried.
            if (errno == EEXIST) continue;
            return {};
        }
        // The log belongs to the damaged database: replayed into a new one it
        // would damage that too.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const fs::path file = database.string() + suffix;
            // A log that cannot be moved beside the kept file is deleted instead.
            if (fs::exists(file, ec) && !renameNoReplace(file, kept.string() + suffix))
                fs::remove(file, ec);
        }
        return kept;
    }
    return {};
}

DirectoryLock::DirectoryLock(const fs::path& dir) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Blocks until the lock is held, retrying after signals; if open failed, fd_ stays negative
    // and no lock is taken.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
}

void recordRebuilt(RebuiltProfile rebuilt) {
    std::fprintf(stderr,
                 "profile: the database of %s is damaged (%s); it was moved to %s and the "
                 "index was made again from the mail folders (%d folders, %d messages)\n",
                 rebuilt.dir.c_str(), rebuilt.reason.c_str(), rebuilt.keptAs.c_str(),
                 rebuilt.folders, rebuilt.messages);
    std::lock_guard lock(gMutex);
    gRebuilt.push_back(std::move(rebuilt));
}

}  // namespace damage
}  // namespace mailclient::store
