// A thin RAII layer over SQLite: one connection, prepared statements, and
// transactions. Errors become StoreError(Io).
//
// Statements are prepared once per SQL text and connection and kept: a
// Statement borrows a prepared one and hands it back reset when it ends, so
// the hot queries of the store never go through SQLite's parser again.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace mailclient::store {

class SqliteDb;

class Statement {
public:
    Statement(SqliteDb& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, int64_t value);
    // Steps once; true while a row is available.
    bool step();
    // Runs to completion (for statements without results).
    void run();
    std::string text(int column) const;
    int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    SqliteDb& db_;
    const char* sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
public:
    // How long a statement waits for another connection's write lock (the
    // profile tool, the mail-access library) before it fails as busy.
    static constexpr std::chrono::milliseconds kBusyWait{10000};

    explicit SqliteDb(const std::filesystem::path& file);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void exec(const char* sql);
    int64_t changes() const;
    // Changes when another connection commits (this one's own commits leave
    // it): the same figure before a read and after taking the write lock
    // means what was read still stands.
    int64_t dataVersion();
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(const std::string& what) const;

private:
    friend class Statement;
    friend class Transaction;
    // A prepared statement of `sql`, from the cache when one is free (a
    // statement still in use, as in a nested query of the same text, gets
    // a fresh one).
    sqlite3_stmt* borrow(const char* sql);
    // Resets the statement and keeps it for the next borrower.
    void giveBack(const char* sql, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    int transactionDepth_ = 0;
    std::mutex cacheMutex_;
    // Looked up by the SQL text as given, without copying it into a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> cache_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception. A
// transaction opened inside another one on the same connection is a
// savepoint: its commit keeps its writes for the outer commit, its rollback
// undoes only its own writes. `lockWait` is how long the outermost one waits
// for the write lock another connection holds before it throws
// StoreError(Io, EBUSY).
class Transaction {
public:
    explicit Transaction(SqliteDb& db, std::chrono::milliseconds lockWait = SqliteDb::kBusyWait);
    ~Transaction();
    void commit();

private:
    SqliteDb& db_;
    int depth_;  // 0 for the outermost
    bool done_ = false;
};

}  // namespace mailclient::store
