// A profile database that SQLite cannot read (not a database, damaged pages)
// is kept aside whole, and the profile's index is made again from its
// Maildir folders: the mail is in the files. The rebuild gives the messages
// new EntryIDs and loses what only the database held (the Mileage marks, user
// properties and item types other than the contacts folder's).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mailclient::store {

class SqliteDb;

// A profile whose database was found damaged when it was opened.
struct RebuiltProfile {
    std::filesystem::path dir;     // the profile
    std::filesystem::path keptAs;  // the damaged database's new name
    std::string reason;            // what SQLite said of it (English)
    int folders = 0;               // the folders and messages found again
    int messages = 0;
};

// The profiles rebuilt in this process since the last call, oldest first.
std::vector<RebuiltProfile> takeRebuiltProfiles();

namespace damage {

// Creates the schema if needed and checks the database's pages. Returns an
// empty text for a sound database, what is wrong with a damaged one; other
// failures (a database locked too long, a full disk) are thrown as before.
std::string checkDatabase(SqliteDb& db, const char* schema);

// For a database file that was there before it was opened: empty text when
// it is at least as long as a database's header (or its write-ahead log
// holds the pages), what is wrong when it is shorter.
std::string checkFileLength(const std::filesystem::path& dir);

// Moves "<dir>/profile.db" and its write-ahead log and shared-memory files
// to "profile.db.damaged-<time>[-n]" (the log beside it with its suffix),
// never over an earlier one. Returns the new name of the database, or empty
// (and moves nothing) when it cannot be moved.
std::filesystem::path keepDatabaseAside(const std::filesystem::path& dir);

// An exclusive flock on the profile directory while it lives, so that two
// processes that find the database damaged rebuild it once.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::filesystem::path& dir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_ = -1;
};

void recordRebuilt(RebuiltProfile rebuilt);

}  // namespace damage
}  // namespace mailclient::store
