// Another program's hold on a mail profile's database for one test: a
// connection holding the write lock (as the profile tool holds it while it
// records what it imports) while the object lives. Readers go on meanwhile
// (the database keeps a write-ahead log). Link SQLite to use it.
#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace testsupport {

class DatabaseLock {
public:
    explicit DatabaseLock(const QString& databaseFile) {
        if (sqlite3_open(QFile::encodeName(databaseFile).constData(), &db_) != SQLITE_OK) return;
        // The program under test may be writing at this moment.
        sqlite3_busy_timeout(db_, 30000);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~DatabaseLock() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace testsupport
