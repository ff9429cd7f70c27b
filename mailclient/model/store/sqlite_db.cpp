#include "mailclient/model/store/sqlite_db.h"

#include "mailclient/model/store/store_error.h"

#include <sqlite3.h>
#include <cerrno>

namespace mailclient::store {

namespace {

// The system's error behind the connection's last failure: a full disk and a
// refused write are told to the user by name.
int systemErrorOf(sqlite3* db) {
    if (!db) return 0;
    switch (sqlite3_errcode(db)) {
        case SQLITE_FULL:
            return ENOSPC;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return EBUSY;  // held by another program past the busy timeout
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return EACCES;
        default:
            return sqlite3_system_errno(db);
    }
}

}  // namespace

SqliteDb::SqliteDb(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        const int error = systemErrorOf(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError(StoreErrorKind::Io, "cannot open " + file.string() + ": " + message,
                         error);
    }
    // Another process (the profile tool, the mail-access library) may hold
    // the database for a moment.
    sqlite3_busy_timeout(db_, int(kBusyWait.count()));
}

SqliteDb::~SqliteDb() {
    for (auto& [sql, statements] : cache_)
        for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteDb::borrow(const char* sql) {
    {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(std::string_view(sql));
        if (it != cache_.end() && !it->second.empty()) {
            sqlite3_stmt* stmt = it->second.back();
            it->second.pop_back();
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(std::string("database: cannot prepare ") + sql);
    return stmt;
}

void SqliteDb::giveBack(const char* sql, sqlite3_stmt* stmt) {
    // Reset ends the statement's read of the database; bindings are dropped
    // so that no text of one call is seen by the next.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(std::string_view(sql));
    if (it == cache_.end()) it = cache_.emplace(sql, std::vector<sqlite3_stmt*>()).first;
    std::vector<sqlite3_stmt*>& free = it->second;
    // A few copies of one text at most (nested use); more are not kept.
    if (free.size() < 4) {
        free.push_back(stmt);
        return;
    }
    sqlite3_finalize(stmt);
}

void SqliteDb::fail(const std::string& what) const {
    throw StoreError(StoreErrorKind::Io, what + ": " + sqlite3_errmsg(db_), systemErrorOf(db_));
}

void SqliteDb::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(StoreErrorKind::Io, std::string("database: ") + message,
                         systemErrorOf(db_));
    }
}

int64_t SqliteDb::changes() const {
    return sqlite3_changes(db_);
}

int64_t SqliteDb::dataVersion() {
    Statement q(*this, "PRAGMA data_version");
    q.step();
    return q.integer(0);
}

Statement::Statement(SqliteDb& db, const char* sql) : db_(db), sql_(sql) {
    stmt_ = db.borrow(sql);
}

Statement::~Statement() {
    db_.giveBack(sql_, stmt_);
}

Statement& Statement::bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail("database step");
}

void Statement::run() {
    while (step()) {
    }
    sqlite3_reset(stmt_);
}

std::string Statement::text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(n)) : std::string();
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

namespace {

std::string savepointName(int depth) {
    return "nested" + std::to_string(depth);
}

// The statements of the outermost transaction are kept prepared like any
// other; savepoints carry their depth in their names.
void runSql(SqliteDb& db, const char* sql) {
    Statement(db, sql).run();
}

// The connection waits `wait` for another one's lock while this lives.
class BusyWait {
public:
    BusyWait(sqlite3* db, std::chrono::milliseconds wait)
        : db_(db), changed_(wait != SqliteDb::kBusyWait) {
        if (changed_) sqlite3_busy_timeout(db_, int(wait.count()));
    }
    ~BusyWait() {
        if (changed_) sqlite3_busy_timeout(db_, int(SqliteDb::kBusyWait.count()));
    }
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

private:
    sqlite3* db_;
    bool changed_;
};

}  // namespace

Transaction::Transaction(SqliteDb& db, std::chrono::milliseconds lockWait)
    : db_(db), depth_(db.transactionDepth_) {
    if (depth_ == 0) {
        // Only taking the lock waits for others: once it is held, nothing
        // up to the commit does.
        BusyWait wait(db_.handle(), lockWait);
        runSql(db_, "BEGIN IMMEDIATE");
    } else {
        db_.exec(("SAVEPOINT " + savepointName(depth_)).c_str());
    }
    ++db_.transactionDepth_;
}

Transaction::~Transaction() {
    if (done_) return;
    --db_.transactionDepth_;
    try {
        if (depth_ == 0) {
            runSql(db_, "ROLLBACK");
        } else {
            const std::string name = savepointName(depth_);
            db_.exec(("ROLLBACK TO " + name).c_str());
            db_.exec(("RELEASE " + name).c_str());
        }
    } catch (...) {
    }
}

void Transaction::commit() {
    if (depth_ == 0)
        runSql(db_, "COMMIT");
    else
        db_.exec(("RELEASE " + savepointName(depth_)).c_str());
    done_ = true;
    --db_.transactionDepth_;
}

}  // namespace mailclient::store
