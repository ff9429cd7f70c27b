#include "mailclient/model/store/profile.h"

#include "mailclient/model/store/entry_id.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/message_batch.h"
#include "mailclient/model/store/profile_damage.h"
#include "mailclient/model/store/sqlite_db.h"
#include "mailclient/model/store/store_error.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace mailclient::store {
namespace {

// WAL with synchronous=NORMAL: a commit appends to the log without waiting
// for the disk; the log is synced at checkpoints. A crash of the program
// loses nothing (the log is already with the system). A power loss or system
// crash may lose the last commits (Mileage marks, user properties, new
// EntryID rows; a message moved just before may come back under a new
// EntryID) but never corrupts the database. Message files are not affected:
// they keep their own write, fsync and rename into place.
const char* const kSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS folders(
  entry_id  TEXT PRIMARY KEY,
  path      TEXT NOT NULL UNIQUE,
  item_type INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS messages(
  entry_id  TEXT PRIMARY KEY,
  folder_id TEXT NOT NULL,
  uniq      TEXT NOT NULL,
  file      TEXT NOT NULL,
  mileage   TEXT NOT NULL DEFAULT '',
  seq       INTEGER NOT NULL,
  UNIQUE(folder_id, uniq));
CREATE INDEX IF NOT EXISTS messages_by_folder ON messages(folder_id, seq);
CREATE INDEX IF NOT EXISTS messages_by_seq ON messages(seq);
CREATE TABLE IF NOT EXISTS user_properties(
  message_id TEXT NOT NULL,
  name       TEXT NOT NULL COLLATE NOCASE,
  type       INTEGER NOT NULL,
  value      TEXT NOT NULL,
  PRIMARY KEY(message_id, name));
CREATE TABLE IF NOT EXISTS moves(
  entry_id  TEXT PRIMARY KEY,
  from_file TEXT NOT NULL,
  folder_id TEXT NOT NULL,
  uniq      TEXT NOT NULL,
  file      TEXT NOT NULL,
  seq       INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS move_marks(
  entry_id  TEXT NOT NULL,
  property  TEXT,
  type      INTEGER NOT NULL,
  value     TEXT NOT NULL);
)sql";
// "move_marks" holds the marks a journalled move sets when it is finished:
// a row without a property name is the Mileage mark, the others are user
// properties.

bool isSubFolderEntry(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_directory(ec)) return false;
    std::string name = entry.path().filename().string();
    return isValidFolderName(name);
}

std::string parentPath(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string leafName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Message files of a folder, sorted by unique part: (unique part,
// "cur/<name>" or "new/<name>"). A folder of thousands of mails is listed
// whenever it is opened, so this reads the directories with readdir, whose
// entries tell regular files apart without a stat() for each.
//
// A new/ or cur/ that is not there holds nothing (a folder that only holds
// sub-folders has neither). One that is there but cannot be read through (no
// permission, no file descriptor left, not a directory, a failing disk)
// throws StoreError(Unreadable) with the system's error: a listing missing its mail
// would be taken for the folder's contents, and the rows of that mail (its
// EntryID, its marks) forgotten.
using MessageFiles = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void cannotReadFolder(const fs::path& dir, int error) {
    throw StoreError(StoreErrorKind::Unreadable,
                     "cannot read folder " + dir.string() + ": " + std::strerror(error), error);
}

MessageFiles listMessageFiles(const fs::path& dir) {
    MessageFiles files;
    for (const char* sub : {"new", "cur"}) {  // cur/ last: it wins for a file in both
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir((dir / sub).c_str()),
                                                          ::closedir);
        if (!listing) {
            const int error = errno;
            if (error == ENOENT) continue;
            cannotReadFolder(dir / sub, error);
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(listing.get());
            if (!entry) {
                // The end of the directory, or a failure to read on.
                if (const int error = errno; error != 0) cannotReadFolder(dir / sub, error);
                break;
            }
            const std::string_view name(entry->d_name);
            if (name.empty() || name[0] == '.') continue;
            if (entry->d_type != DT_REG) {
                // A link counts by what it points to; some file systems don't say.
                struct stat status;
                if ((entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) ||
                    ::fstatat(::dirfd(listing.get()), entry->d_name, &status, 0) != 0 ||
                    !S_ISREG(status.st_mode))
                    continue;
            }
            std::string file(sub);
            file += '/';
            file += name;
            files.emplace_back(maildir::uniquePart(name), std::move(file));
        }
    }
    // Of the files with the same unique part, the one listed last stays.
    std::stable_sort(files.begin(), files.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    MessageFiles unique;
    unique.reserve(files.size());
    for (auto& file : files) {
        if (!unique.empty() && unique.back().first == file.first)
            unique.back() = std::move(file);
        else
            unique.push_back(std::move(file));
    }
    return unique;
}

const std::string* findMessageFile(const MessageFiles& files, const std::string& uniq) {
    auto it =
        std::lower_bound(files.begin(), files.end(), uniq,
                         [](const auto& file, const std::string& u) { return file.first < u; });
    return it != files.end() && it->first == uniq ? &it->second : nullptr;
}

}  // namespace

bool isValidFolderName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > 255)
        return false;
    return name != "cur" && name != "new" && name != "tmp";
}

struct Profile::Impl {
    // The schema is made (and the database checked) by the profile.
    explicit Impl(const fs::path& dir) : db(dir / "profile.db") {}
    SqliteDb db;
    fs::path dir;
    // How long a listing waits for the write lock when it must record a change.
    std::chrono::milliseconds listingWait = SqliteDb::kBusyWait;

    // Where messages were last found, by EntryID. An entry is used only while
    // its file is still there: a message's file name is unique to it, so a
    // file found at the remembered path is that message, whoever else works
    // on the profile. Changes made here update or drop their entries. The
    // look-ups that repeat are those of the mail being worked on, so a short
    // memory serves them; a long one grew with every mail a long run judged.
    std::unordered_map<std::string, MessageInfo> located;
    void remember(const MessageInfo& m) {
        if (located.size() >= 1024) located.clear();
        MessageInfo& kept = located[m.entryId];
        kept = m;
        kept.folderItemType.reset();
    }

    FolderInfo infoFor(const std::string& id, const std::string& path, int itemType) {
        FolderInfo info;
        info.entryId = id;
        info.name = leafName(path);
        info.itemType = itemType;
        info.dir = dir / fs::path(path);
        std::string parent = parentPath(path);
        if (!parent.empty()) {
            Statement q(db, "SELECT entry_id FROM folders WHERE path=?");
            q.bind(1, parent);
            if (q.step()) info.parentId = q.text(0);
        }
        return info;
    }

    // The folder row of a directory, created on first sight.
    FolderInfo ensureFolder(const std::string& path, int defaultType) {
        Statement q(db, "SELECT entry_id, item_type FROM folders WHERE path=?");
        q.bind(1, path);
        if (q.step()) return infoFor(q.text(0), path, int(q.integer(1)));
        std::string id = newEntryId();
        Statement insert(db,
                         "INSERT INTO folders(entry_id, path, item_type) VALUES(?,?,?) "
                         "ON CONFLICT(path) DO NOTHING");
        insert.bind(1, id).bind(2, path).bind(3, int64_t(defaultType)).run();
        if (db.changes() == 0) {
            // Another process listed the folder first: its row stands.
            Statement again(db, "SELECT entry_id, item_type FROM folders WHERE path=?");
            again.bind(1, path);
            if (again.step()) return infoFor(again.text(0), path, int(again.integer(1)));
        }
        return infoFor(id, path, defaultType);
    }

    std::optional<std::pair<std::string, int>> folderRow(const std::string& id) {
        Statement q(db, "SELECT path, item_type FROM folders WHERE entry_id=?");
        q.bind(1, id);
        if (!q.step()) return std::nullopt;
        return std::make_pair(q.text(0), int(q.integer(1)));
    }

    // Lists the sub-directories of `path` ("" for the profile) as folders,
    // forgetting folders whose directories are gone.
    std::vector<FolderInfo> listFolders(const std::string& path, int defaultType) {
        fs::path base = path.empty() ? dir : dir / fs::path(path);
        std::set<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
            if (isSubFolderEntry(*it)) names.insert(it->path().filename().string());
        std::string prefix = path.empty() ? std::string() : path + "/";
        // Known children first (in creation order), then new ones by name.
        std::vector<FolderInfo> out;
        {
            Statement q(db, "SELECT entry_id, path, item_type FROM folders ORDER BY rowid");
            std::vector<std::pair<std::string, std::string>> gone;
            while (q.step()) {
                std::string p = q.text(1);
                if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
                std::string rest = p.substr(prefix.size());
                if (rest.find('/') != std::string::npos) continue;
                if (names.erase(rest)) {
                    out.push_back(infoFor(q.text(0), p, int(q.integer(2))));
                } else {
                    gone.emplace_back(q.text(0), p);
                }
            }
            for (const auto& [id, p] : gone) forgetFolderTree(p);
        }
        for (const std::string& name : names)
            out.push_back(ensureFolder(prefix + name, defaultType));
        return out;
    }

    void forgetFolderTree(const std::string& path) {
        located.clear();
        Statement ids(db,
                      "SELECT entry_id FROM folders WHERE path=?1 OR "
                      "substr(path, 1, length(?1) + 1) = ?1 || '/'");
        ids.bind(1, path);
        std::vector<std::string> folderIds;
        while (ids.step()) folderIds.push_back(ids.text(0));
        for (const std::string& id : folderIds) {
            Statement p(db,
                        "DELETE FROM user_properties WHERE message_id IN "
                        "(SELECT entry_id FROM messages WHERE folder_id=?)");
            p.bind(1, id).run();
            Statement m(db, "DELETE FROM messages WHERE folder_id=?");
            m.bind(1, id).run();
            Statement f(db, "DELETE FROM folders WHERE entry_id=?");
            f.bind(1, id).run();
        }
    }

    int64_t nextSeq() {
        Statement q(db, "SELECT COALESCE(MAX(seq), 0) + 1 FROM messages");
        q.step();
        return q.integer(0);
    }

    void setMarks(const std::string& id, const MessageMarks& marks) {
        if (marks.mileage) {
            Statement q(db, "UPDATE messages SET mileage=? WHERE entry_id=?");
            q.bind(1, *marks.mileage).bind(2, id).run();
        }
        for (const UserProperty& property : marks.properties) {
            Statement q(db,
                        "INSERT INTO user_properties(message_id, name, type, value) "
                        "VALUES(?,?,?,?) ON CONFLICT(message_id, name) DO UPDATE SET "
                        "type=excluded.type, value=excluded.value");
            q.bind(1, id).bind(2, property.name).bind(3, int64_t(property.type));
            q.bind(4, property.value).run();
        }
    }

    void journalMarks(const std::string& id, const MessageMarks& marks) {
        Statement insert(db,
                         "INSERT INTO move_marks(entry_id, property, type, value) "
                         "VALUES(?1, NULLIF(?2, ''), ?3, ?4)");
        if (marks.mileage)
            insert.bind(1, id).bind(2, "").bind(3, int64_t(0)).bind(4, *marks.mileage).run();
        for (const UserProperty& property : marks.properties) {
            insert.bind(1, id).bind(2, property.name).bind(3, int64_t(property.type));
            insert.bind(4, property.value).run();
        }
    }

    MessageMarks journalledMarks(const std::string& id) {
        MessageMarks marks;
        Statement q(db,
                    "SELECT property, type, value FROM move_marks WHERE entry_id=? ORDER BY rowid");
        q.bind(1, id);
        while (q.step()) {
            if (q.isNull(0))
                marks.mileage = q.text(2);
            else
                marks.properties.push_back({q.text(0), int(q.integer(1)), q.text(2)});
        }
        return marks;
    }

    void dropJournal(const std::string& id) {
        Statement d(db, "DELETE FROM moves WHERE entry_id=?");
        d.bind(1, id).run();
        Statement m(db, "DELETE FROM move_marks WHERE entry_id=?");
        m.bind(1, id).run();
    }

    // Finishes the moves that a killed process left between renaming a
    // message file and updating its row (the "moves" journal is committed
    // before the rename): a file found at its destination takes the row
    // there, so the mail keeps its EntryID, Mileage and user properties, and
    // gets the marks the move was to set; a move whose file never arrived is
    // dropped with its marks. Another process's move in progress is finished
    // the same way it will finish it itself.
    void finishMoves(std::chrono::milliseconds lockWait) {
        struct Move {
            std::string id, fromFile, folderId, uniq, file;
            int64_t seq;
        };
        std::vector<Move> moves;
        {
            Statement q(db, "SELECT entry_id, from_file, folder_id, uniq, file, seq FROM moves");
            while (q.step())
                moves.push_back(
                    {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.integer(5)});
        }
        if (moves.empty()) return;
        Transaction t(db, lockWait);
        for (const Move& move : moves) {
            located.erase(move.id);
            std::error_code ec;
            auto target = folderRow(move.folderId);
            const fs::path destination = dir / fs::path(target ? target->first : "") / move.file;
            if (target && fs::exists(destination, ec)) {
                Statement u(db,
                            "UPDATE messages SET folder_id=?, uniq=?, file=?, seq=? "
                            "WHERE entry_id=?");
                u.bind(1, move.folderId).bind(2, move.uniq).bind(3, move.file);
                u.bind(4, move.seq).bind(5, move.id).run();
                setMarks(move.id, journalledMarks(move.id));
                // A copy across file systems may have left the original (a
                // move that only marks has it at its destination).
                const fs::path original = dir / fs::path(move.fromFile);
                if (original != destination) fs::remove(original, ec);
            }
            dropJournal(move.id);
        }
        t.commit();
    }

    void forgetMessage(const std::string& id) {
        located.erase(id);
        Statement p(db, "DELETE FROM user_properties WHERE message_id=?");
        p.bind(1, id).run();
        Statement m(db, "DELETE FROM messages WHERE entry_id=?");
        m.bind(1, id).run();
    }

    // The rows of a folder's messages, by their files' unique parts.
    struct FileRow {
        std::string id, file;
        int64_t seq;
    };
    using FileRows = std::unordered_map<std::string, FileRow>;
    FileRows fileRows(const std::string& folderId, std::size_t expected) {
        FileRows rows;
        rows.reserve(expected);
        Statement q(db, "SELECT uniq, entry_id, file, seq FROM messages WHERE folder_id=?");
        q.bind(1, folderId);
        while (q.step()) rows[q.text(0)] = {q.text(1), q.text(2), q.integer(3)};
        return rows;
    }

    // The folder's messages in arrival order into `listed`, when every file
    // has a row under its name and every row a file; false when not.
    static bool listFromRows(const FolderInfo& info, const MessageFiles& files,
                             const FileRows& rows, std::vector<MessageInfo>& listed) {
        if (rows.size() != files.size()) return false;
        std::vector<const FileRow*> rowOf(files.size());
        std::vector<std::pair<int64_t, std::size_t>> order;  // seq, index in files
        order.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& [uniq, file] = files[i];
            const auto row = rows.find(uniq);
            if (row == rows.end() || row->second.file != file) return false;
            rowOf[i] = &row->second;
            order.emplace_back(row->second.seq, i);
        }
        std::sort(order.begin(), order.end());
        listed.clear();
        listed.reserve(files.size());
        for (const auto& [seq, i] : order) {
            const std::string& file = files[i].second;
            MessageInfo& m = listed.emplace_back();
            m.entryId = rowOf[i]->id;
            m.folderId = info.entryId;
            m.path = info.dir / file;
            m.seen = maildir::flagsOf(file).find('S') != std::string::npos;
        }
        return true;
    }

    // Makes a folder's rows (and `rows`) match its files: a new file gets a
    // row and an EntryID, a renamed one its new name, and the rows of files
    // gone go with their marks. Runs under the write lock.
    void recordFiles(const std::string& folderId, const MessageFiles& files, FileRows& rows) {
        int64_t seq = nextSeq();
        Statement updateFile(db, "UPDATE messages SET file=? WHERE entry_id=?");
        Statement insert(db,
                         "INSERT INTO messages(entry_id, folder_id, uniq, file, seq) "
                         "VALUES(?,?,?,?,?)");
        for (const auto& [uniq, file] : files) {
            auto [it, added] = rows.try_emplace(uniq);
            FileRow& row = it->second;
            if (added) {
                row = {newEntryId(), file, seq++};
                insert.bind(1, row.id).bind(2, folderId).bind(3, uniq).bind(4, file);
                insert.bind(5, row.seq).run();
            } else if (row.file != file) {
                updateFile.bind(1, file).bind(2, row.id).run();
                located.erase(row.id);
                row.file = file;
            }
        }
        // Every file has its row now: more rows than files are of files gone.
        if (rows.size() == files.size()) return;
        for (auto it = rows.begin(); it != rows.end();) {
            if (findMessageFile(files, it->first)) {
                ++it;
                continue;
            }
            forgetMessage(it->second.id);
            it = rows.erase(it);
        }
    }
};

Profile::Profile(const fs::path& dir) : dir_(fs::absolute(dir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) throw StoreError(StoreErrorKind::Io, "cannot create " + dir_.string(), ec.value());
    // A database made here is made under the directory's lock: another
    // process must not take its first, empty moment for a damaged file.
    std::optional<damage::DirectoryLock> creating;
    if (!fs::exists(dir_ / "profile.db", ec)) creating.emplace(dir_);
    impl_ = std::make_unique<Impl>(dir_);
    impl_->dir = dir_;
    const std::string damaged = databaseDamage(creating.has_value());
    creating.reset();
    if (!damaged.empty()) rebuildIndex(damaged);
    impl_->finishMoves(SqliteDb::kBusyWait);
    // What killed writers left in the folders' tmp/ goes at opening.
    for (fs::recursive_directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name == "cur" || name == "new" || name == "tmp") {
            it.disable_recursion_pending();
            continue;
        }
        if (maildir::isMaildir(it->path())) maildir::removeStaleTemporaries(it->path());
    }
}

Profile::~Profile() = default;

std::string Profile::databaseDamage(bool madeNow) {
    if (!madeNow) {
        if (std::string tooShort = damage::checkFileLength(dir_); !tooShort.empty())
            return tooShort;
    }
    return damage::checkDatabase(impl_->db, kSchema);
}

void Profile::rebuildIndex(const std::string& reason) {
    impl_.reset();
    damage::DirectoryLock lock(dir_);
    impl_ = std::make_unique<Impl>(dir_);
    impl_->dir = dir_;
    // Another process may have made it again while this one waited.
    const std::string still = databaseDamage(false);
    if (still.empty()) return;
    impl_.reset();
    const fs::path kept = damage::keepDatabaseAside(dir_);
    if (kept.empty())
        throw StoreError(StoreErrorKind::Io, "the profile database in " + dir_.string() +
                                                 " is damaged (" + reason +
                                                 ") and cannot be moved aside");
    impl_ = std::make_unique<Impl>(dir_);
    impl_->dir = dir_;
    impl_->db.exec(kSchema);

    // Every folder and message gets its row again, in the order a first
    // listing gives them. The contacts folder is known by its name; its
    // sub-folders take its type, as new sub-folders do.
    RebuiltProfile rebuilt{dir_, kept, still};
    std::vector<FolderInfo> pending = stores();
    while (!pending.empty()) {
        const FolderInfo folder = pending.back();
        pending.pop_back();
        ++rebuilt.folders;
        try {
            rebuilt.messages += int(messages(folder.entryId).size());
        } catch (const StoreError& e) {
            // A folder that cannot be read now gets its rows when it is
            // listed again; the others are made all the same.
            if (e.kind() != StoreErrorKind::Unreadable) throw;
        }
        for (FolderInfo& sub : subFolders(folder.entryId)) {
            if (folder.parentId.empty() && sub.name == kContactsName &&
                sub.itemType != kContactItems) {
                setFolderItemType(sub.entryId, kContactItems);
                sub.itemType = kContactItems;
            }
            pending.push_back(std::move(sub));
        }
    }
    damage::recordRebuilt(std::move(rebuilt));
}

std::vector<FolderInfo> Profile::stores() {
    return impl_->listFolders("", kMailItems);
}

std::vector<FolderInfo> Profile::subFolders(const std::string& folderId) {
    auto row = impl_->folderRow(folderId);
    if (!row) throw StoreError(StoreErrorKind::NotFound, "no folder " + folderId);
    return impl_->listFolders(row->first, row->second);
}

std::optional<FolderInfo> Profile::findFolder(const std::string& folderId) {
    auto row = impl_->folderRow(folderId);
    if (!row) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(dir_ / fs::path(row->first), ec)) {
        impl_->forgetFolderTree(row->first);
        return std::nullopt;
    }
    return impl_->infoFor(folderId, row->first, row->second);
}

std::optional<int> Profile::folderItemType(const std::string& folderId) {
    Statement q(impl_->db, "SELECT item_type FROM folders WHERE entry_id=?");
    q.bind(1, folderId);
    if (!q.step()) return std::nullopt;
    return int(q.integer(0));
}

FolderInfo Profile::folder(const std::string& folderId) {
    auto info = findFolder(folderId);
    if (!info) throw StoreError(StoreErrorKind::NotFound, "no folder " + folderId);
    return *info;
}

FolderInfo Profile::createStore(const std::string& name) {
    if (!isValidFolderName(name))
        throw StoreError(StoreErrorKind::InvalidName, "invalid folder name: " + name);
    maildir::ensureMaildir(dir_ / fs::path(name));
    return impl_->ensureFolder(name, kMailItems);
}

FolderInfo Profile::createFolder(const std::string& parentId, const std::string& name,
                                 int itemType) {
    if (!isValidFolderName(name))
        throw StoreError(StoreErrorKind::InvalidName, "invalid folder name: " + name);
    auto row = impl_->folderRow(parentId);
    if (!row) throw StoreError(StoreErrorKind::NotFound, "no folder " + parentId);
    std::string path = row->first + "/" + name;
    fs::path target = dir_ / fs::path(path);
    std::error_code ec;
    if (fs::exists(target, ec)) throw StoreError(StoreErrorKind::Exists, "folder exists: " + name);
    maildir::ensureMaildir(target);
    // A stale row of an earlier folder of that name is replaced.
    impl_->forgetFolderTree(path);
    return impl_->ensureFolder(path, itemType);
}

void Profile::removeFolder(const std::string& folderId) {
    auto row = impl_->folderRow(folderId);
    if (!row) throw StoreError(StoreErrorKind::NotFound, "no folder " + folderId);
    if (parentPath(row->first).empty())
        throw StoreError(StoreErrorKind::InvalidInput, "a store's top folder can't be removed");
    std::error_code ec;
    fs::remove_all(dir_ / fs::path(row->first), ec);
    if (ec)
        throw StoreError(StoreErrorKind::Io, "cannot remove folder: " + ec.message(), ec.value());
    Transaction t(impl_->db);
    impl_->forgetFolderTree(row->first);
    t.commit();
}

FolderInfo Profile::moveFolder(const std::string& folderId, const std::string& newParentId) {
    auto row = impl_->folderRow(folderId);
    auto parent = impl_->folderRow(newParentId);
    if (!row || !parent) throw StoreError(StoreErrorKind::NotFound, "no such folder");
    const std::string& oldPath = row->first;
    if (parentPath(oldPath).empty())
        throw StoreError(StoreErrorKind::InvalidInput, "a store's top folder can't be moved");
    if (parent->first == oldPath || parent->first.rfind(oldPath + "/", 0) == 0)
        throw StoreError(StoreErrorKind::InvalidInput, "a folder can't move into itself");
    std::string newPath = parent->first + "/" + leafName(oldPath);
    if (newPath == oldPath) return folder(folderId);
    fs::path target = dir_ / fs::path(newPath);
    std::error_code ec;
    if (fs::exists(target, ec))
        throw StoreError(StoreErrorKind::Exists, "folder exists: " + leafName(oldPath));
    impl_->located.clear();
    Transaction t(impl_->db);
    Statement update(impl_->db,
                     "UPDATE folders SET path = ?2 || substr(path, length(?1) + 1) "
                     "WHERE path=?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/'");
    update.bind(1, oldPath).bind(2, newPath).run();
    fs::rename(dir_ / fs::path(oldPath), target, ec);
    if (ec) throw StoreError(StoreErrorKind::Io, "cannot move folder: " + ec.message(), ec.value());
    t.commit();
    return folder(folderId);
}

void Profile::setFolderItemType(const std::string& folderId, int itemType) {
    Statement q(impl_->db, "UPDATE folders SET item_type=? WHERE entry_id=?");
    q.bind(1, int64_t(itemType)).bind(2, folderId).run();
}

std::vector<MessageInfo> Profile::messages(const std::string& folderId) {
    impl_->finishMoves(impl_->listingWait);
    const FolderInfo info = folder(folderId);
    const MessageFiles files = listMessageFiles(info.dir);
    // A folder the database records as it is now is only read: no write
    // lock is taken, so another program's write never holds it up.
    std::vector<MessageInfo> listed;
    const int64_t readVersion = impl_->db.dataVersion();
    Impl::FileRows rows = impl_->fileRows(folderId, files.size());
    if (impl_->listFromRows(info, files, rows, listed)) return listed;
    // Files came, went or were renamed: they are recorded under the write
    // lock, from the rows as they are then (another program may have
    // recorded some of them since they were read).
    Transaction t(impl_->db, impl_->listingWait);
    if (impl_->db.dataVersion() != readVersion) rows = impl_->fileRows(folderId, files.size());
    impl_->recordFiles(folderId, files, rows);
    t.commit();
    impl_->listFromRows(info, files, rows, listed);
    return listed;
}

void Profile::setListingWait(std::chrono::milliseconds wait) {
    impl_->listingWait = wait;
}

std::vector<MessageInfo> Profile::recordedMessages(const std::string& folderId) {
    const FolderInfo info = folder(folderId);
    Statement q(impl_->db, "SELECT entry_id, file FROM messages WHERE folder_id=? ORDER BY seq");
    q.bind(1, folderId);
    std::vector<MessageInfo> recorded;
    while (q.step()) {
        MessageInfo m;
        m.entryId = q.text(0);
        m.folderId = folderId;
        const std::string file = q.text(1);
        m.path = info.dir / file;
        m.seen = maildir::flagsOf(file).find('S') != std::string::npos;
        recorded.push_back(std::move(m));
    }
    return recorded;
}

std::optional<MessageInfo> Profile::findMessage(const std::string& entryId) {
    if (auto it = impl_->located.find(entryId); it != impl_->located.end()) {
        std::error_code ec;
        auto modified = fs::last_write_time(it->second.path, ec);
        if (!ec) {
            it->second.modified = modified;
            return it->second;
        }
        impl_->located.erase(it);
    }
    Statement q(impl_->db,
                "SELECT m.folder_id, m.uniq, m.file, f.path, f.item_type FROM messages m "
                "JOIN folders f ON f.entry_id = m.folder_id WHERE m.entry_id=?");
    q.bind(1, entryId);
    if (!q.step()) return std::nullopt;
    MessageInfo m;
    m.entryId = entryId;
    m.folderId = q.text(0);
    m.folderItemType = int(q.integer(4));
    std::string file = q.text(2);
    // The path is put together as text and split once: every path joined
    // costs a split of the whole path, and this runs for every mail opened.
    std::string full = dir_.native();
    if (!full.empty() && full.back() != '/') full += '/';
    full += q.text(3);
    const std::size_t folderEnd = full.size();
    full += '/';
    full += file;
    m.path = std::move(full);
    std::error_code ec;
    m.modified = fs::last_write_time(m.path, ec);
    if (ec) {
        // Another program renamed it (new/ to cur/, flags); look again.
        const fs::path folderDir = m.path.native().substr(0, folderEnd);
        const MessageFiles files = listMessageFiles(folderDir);
        const std::string* found = findMessageFile(files, q.text(1));
        if (!found) return std::nullopt;
        file = *found;
        Statement u(impl_->db, "UPDATE messages SET file=? WHERE entry_id=?");
        u.bind(1, file).bind(2, entryId).run();
        m.path = folderDir / file;
        std::error_code again;
        m.modified = fs::last_write_time(m.path, again);
    }
    m.seen = maildir::flagsOf(file).find('S') != std::string::npos;
    impl_->remember(m);
    return m;
}

MessageInfo Profile::message(const std::string& entryId) {
    auto m = findMessage(entryId);
    if (!m) throw StoreError(StoreErrorKind::NotFound, "no message " + entryId);
    return std::move(*m);
}

MessageInfo Profile::addMessage(const std::string& folderId, std::string_view bytes, bool seen) {
    MessageBatch batch(*this, folderId);
    MessageInfo m = batch.add(bytes, seen);
    batch.commit();
    return m;
}

void Profile::recordNewMessages(const std::string& folderId, const std::vector<NewMessageRow>& rows,
                                const std::function<void()>& placeFiles) {
    Transaction t(impl_->db);
    placeFiles();
    int64_t seq = impl_->nextSeq();
    Statement insert(impl_->db,
                     "INSERT INTO messages(entry_id, folder_id, uniq, file, seq) "
                     "VALUES(?,?,?,?,?)");
    for (const NewMessageRow& row : rows) {
        insert.bind(1, row.entryId).bind(2, folderId).bind(3, row.uniq).bind(4, row.file);
        insert.bind(5, seq++).run();
    }
    t.commit();
}

void Profile::replaceMessage(const std::string& entryId, std::string_view bytes) {
    replaceMessage(entryId, [&](int fd) { return maildir::writeAll(fd, bytes); });
}

void Profile::replaceMessage(const std::string& entryId, const maildir::FileWriter& write) {
    MessageInfo m = message(entryId);
    maildir::writeAtomically(m.path.parent_path().parent_path(), m.path, write);
}

MessageInfo Profile::moveMessage(const std::string& entryId, const std::string& targetFolderId) {
    return moveMessage(entryId, targetFolderId, MessageMarks{});
}

MessageInfo Profile::moveMessage(const std::string& entryId, const std::string& targetFolderId,
                                 const MessageMarks& marks) {
    std::vector<MoveOutcome> outcome = moveMessages({{entryId, targetFolderId, marks}});
    if (outcome.front().error) std::rethrow_exception(outcome.front().error);
    return outcome.front().after;
}

namespace {

// One step of a batch of moves as planned before anything is written.
struct PlannedMove {
    std::size_t index;  // in the caller's list
    std::string folderId, uniq, file;
    fs::path destination;
    int64_t seq;
    bool renames;  // the file changes its name or folder (marks only when not)
};

}  // namespace

std::vector<Profile::MoveOutcome> Profile::moveMessages(const std::vector<MarkedMove>& moves) {
    const bool marked = std::any_of(moves.begin(), moves.end(),
                                    [](const MarkedMove& move) { return !move.marks.empty(); });
    if (marked && !sqlite3_get_autocommit(impl_->db.handle()))
        throw StoreError(StoreErrorKind::InvalidInput, "a marked move inside a transaction");
    std::vector<MoveOutcome> outcomes(moves.size());
    std::vector<PlannedMove> planned;
    planned.reserve(moves.size());
    // Destinations taken by earlier steps of this batch, as the database
    // does not hold them yet.
    std::set<std::pair<std::string, std::string>> claimed;
    // A message has one journal row: a second step for it would replace the
    // first's and leave the first's file unaccounted for at a kill.
    std::set<std::string> stepped;
    int64_t nextSeq = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const MarkedMove& move = moves[i];
        MoveOutcome& outcome = outcomes[i];
        try {
            if (!stepped.insert(move.entryId).second)
                throw StoreError(StoreErrorKind::InvalidInput,
                                 "message " + move.entryId + " twice in one batch");
            outcome.before = message(move.entryId);
            outcome.after = outcome.before;
            const MessageInfo& m = outcome.before;
            const std::string& targetId =
                move.targetFolderId.empty() ? m.folderId : move.targetFolderId;
            FolderInfo target = folder(targetId);
            const bool sameFolder = m.folderId == targetId;
            if (sameFolder && move.marks.empty()) continue;
            std::string name = m.path.filename().string();
            std::string uniq = maildir::uniquePart(name);
            std::string sub = m.path.parent_path().filename().string();
            if (move.marks.seen) {
                // The read mark is the file's name: it goes with the same rename.
                name = maildir::curName(
                    uniq, maildir::withFlag(maildir::flagsOf(name), 'S', *move.marks.seen));
                sub = "cur";
            }
            int64_t seq;
            if (sameFolder) {
                Statement q(impl_->db, "SELECT seq FROM messages WHERE entry_id=?");
                q.bind(1, move.entryId);
                if (!q.step())
                    throw StoreError(StoreErrorKind::NotFound, "no message " + move.entryId);
                seq = q.integer(0);
            } else {
                Statement clash(impl_->db, "SELECT 1 FROM messages WHERE folder_id=? AND uniq=?");
                clash.bind(1, targetId).bind(2, uniq);
                std::error_code ec;
                if (clash.step() || claimed.count({targetId, uniq}) ||
                    fs::exists(target.dir / "cur" / maildir::curName(uniq, ""), ec)) {
                    std::string fresh = maildir::newUniqueName();
                    name = sub == "new" ? fresh : maildir::curName(fresh, maildir::flagsOf(name));
                    uniq = fresh;
                }
                claimed.insert({targetId, uniq});
                maildir::ensureMaildir(target.dir);
                if (nextSeq == 0) nextSeq = impl_->nextSeq();
                seq = nextSeq++;
            }
            const std::string file = sub + "/" + name;
            fs::path destination = target.dir / file;
            planned.push_back({i, targetId, uniq, file, destination, seq, destination != m.path});
        } catch (...) {
            outcome.error = std::current_exception();
        }
    }
    for (const PlannedMove& step : planned) impl_->located.erase(moves[step.index].entryId);

    // The moves are journalled (with their marks) before the files go: a
    // kill between a rename and the rows' update is finished by the next
    // opening or listing. A step that only marks needs no journal: its marks
    // are written with the rows, all or none.
    if (std::any_of(planned.begin(), planned.end(),
                    [](const PlannedMove& p) { return p.renames; })) {
        Transaction journal(impl_->db);
        Statement insert(impl_->db,
                         "INSERT OR REPLACE INTO moves(entry_id, from_file, folder_id, uniq, "
                         "file, seq) VALUES(?,?,?,?,?,?)");
        Statement stale(impl_->db, "DELETE FROM move_marks WHERE entry_id=?");
        for (const PlannedMove& step : planned) {
            if (!step.renames) continue;
            const MarkedMove& move = moves[step.index];
            const fs::path& from = outcomes[step.index].before.path;
            insert.bind(1, move.entryId).bind(2, from.lexically_relative(dir_).generic_string());
            insert.bind(3, step.folderId).bind(4, step.uniq).bind(5, step.file);
            insert.bind(6, step.seq).run();
            stale.bind(1, move.entryId).run();
            impl_->journalMarks(move.entryId, move.marks);
        }
        journal.commit();
    }
    std::vector<bool> failed(moves.size(), false);
    for (const PlannedMove& step : planned) {
        if (!step.renames) continue;
        const fs::path& from = outcomes[step.index].before.path;
        try {
            if (std::rename(from.c_str(), step.destination.c_str()) != 0) {
                const int err = errno;
                if (err != EXDEV)
                    throw StoreError(StoreErrorKind::Io,
                                     "cannot move " + from.string() + ": " + std::strerror(err),
                                     err);
                // Another file system: copy safely, then drop the original.
                maildir::writeAtomically(step.destination.parent_path().parent_path(),
                                         step.destination,
                                         [&](int fd) { return maildir::copyFileInto(fd, from); });
                std::error_code ec;
                fs::remove(from, ec);
            }
        } catch (...) {
            outcomes[step.index].error = std::current_exception();
            failed[step.index] = true;
        }
    }
    Transaction t(impl_->db);
    Statement update(impl_->db,
                     "UPDATE messages SET folder_id=?, uniq=?, file=?, seq=? WHERE entry_id=?");
    for (const PlannedMove& step : planned) {
        const MarkedMove& move = moves[step.index];
        if (!failed[step.index]) {
            if (step.renames) {
                update.bind(1, step.folderId).bind(2, step.uniq).bind(3, step.file);
                update.bind(4, step.seq).bind(5, move.entryId).run();
            }
            impl_->setMarks(move.entryId, move.marks);
        }
        impl_->dropJournal(move.entryId);
    }
    t.commit();
    for (const PlannedMove& step : planned) {
        if (failed[step.index]) continue;
        MessageInfo& after = outcomes[step.index].after;
        const MarkedMove& move = moves[step.index];
        after.folderId = step.folderId;
        after.path = step.destination;
        if (move.marks.seen) after.seen = *move.marks.seen;
        // The mail is read again at once (its row in the check log).
        impl_->remember(after);
    }
    return outcomes;
}

void Profile::deleteMessage(const std::string& entryId) {
    MessageInfo m = message(entryId);
    std::error_code ec;
    fs::remove(m.path, ec);
    if (ec) throw StoreError(StoreErrorKind::Io, "cannot delete " + m.path.string(), ec.value());
    Transaction t(impl_->db);
    impl_->forgetMessage(entryId);
    t.commit();
}

MessageInfo Profile::setSeen(const std::string& entryId, bool seen) {
    MessageInfo m = message(entryId);
    if (m.seen == seen && m.path.parent_path().filename() == "cur") return m;
    std::string name = m.path.filename().string();
    std::string newName = maildir::curName(maildir::uniquePart(name),
                                           maildir::withFlag(maildir::flagsOf(name), 'S', seen));
    fs::path folderDir = m.path.parent_path().parent_path();
    fs::path destination = folderDir / "cur" / newName;
    impl_->located.erase(entryId);
    if (std::rename(m.path.c_str(), destination.c_str()) != 0)
        throw StoreError(StoreErrorKind::Io, "cannot mark " + m.path.string(), errno);
    Statement u(impl_->db, "UPDATE messages SET file=? WHERE entry_id=?");
    u.bind(1, "cur/" + newName).bind(2, entryId).run();
    m.path = destination;
    m.seen = seen;
    return m;
}

std::string Profile::mileage(const std::string& entryId) {
    Statement q(impl_->db, "SELECT mileage FROM messages WHERE entry_id=?");
    q.bind(1, entryId);
    if (!q.step()) throw StoreError(StoreErrorKind::NotFound, "no message " + entryId);
    return q.text(0);
}

void Profile::setMileage(const std::string& entryId, const std::string& mileage) {
    Statement q(impl_->db, "UPDATE messages SET mileage=? WHERE entry_id=?");
    q.bind(1, mileage).bind(2, entryId).run();
    if (impl_->db.changes() == 0)
        throw StoreError(StoreErrorKind::NotFound, "no message " + entryId);
}

std::unordered_map<std::string, std::string> Profile::mileages(const std::string& folderId) {
    std::unordered_map<std::string, std::string> out;
    Statement q(impl_->db,
                "SELECT entry_id, mileage FROM messages WHERE folder_id=? AND mileage<>''");
    q.bind(1, folderId);
    while (q.step()) out.emplace(q.text(0), q.text(1));
    return out;
}

std::vector<UserProperty> Profile::userProperties(const std::string& entryId) {
    std::vector<UserProperty> out;
    Statement q(impl_->db,
                "SELECT name, type, value FROM user_properties WHERE message_id=? ORDER BY rowid");
    q.bind(1, entryId);
    while (q.step()) out.push_back({q.text(0), int(q.integer(1)), q.text(2)});
    return out;
}

std::optional<UserProperty> Profile::findUserProperty(const std::string& entryId,
                                                      const std::string& name) {
    Statement q(impl_->db,
                "SELECT name, type, value FROM user_properties WHERE message_id=? AND name=?");
    q.bind(1, entryId).bind(2, name);
    if (!q.step()) return std::nullopt;
    return UserProperty{q.text(0), int(q.integer(1)), q.text(2)};
}

void Profile::setUserProperty(const std::string& entryId, const UserProperty& property) {
    // One statement: written only for a message that exists.
    Statement q(impl_->db,
                "INSERT INTO user_properties(message_id, name, type, value) "
                "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM messages WHERE entry_id=?1) "
                "ON CONFLICT(message_id, name) DO UPDATE SET type=excluded.type, "
                "value=excluded.value");
    q.bind(1, entryId).bind(2, property.name).bind(3, int64_t(property.type));
    q.bind(4, property.value).run();
    if (impl_->db.changes() == 0)
        throw StoreError(StoreErrorKind::NotFound, "no message " + entryId);
}

bool Profile::addUserProperty(const std::string& entryId, const UserProperty& property) {
    // One statement in the common case: a new name of a message that exists.
    Statement q(impl_->db,
                "INSERT INTO user_properties(message_id, name, type, value) "
                "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM messages WHERE entry_id=?1) "
                "ON CONFLICT(message_id, name) DO NOTHING");
    q.bind(1, entryId).bind(2, property.name).bind(3, int64_t(property.type));
    q.bind(4, property.value).run();
    if (impl_->db.changes() != 0) return true;
    if (findUserProperty(entryId, property.name)) return false;
    throw StoreError(StoreErrorKind::NotFound, "no message " + entryId);
}

Profile::WriteGroup::WriteGroup(Profile& profile)
    : transaction_(std::make_unique<Transaction>(profile.impl_->db)) {}

Profile::WriteGroup::~WriteGroup() = default;

void Profile::WriteGroup::commit() {
    transaction_->commit();
}

void createDefaultProfile(const fs::path& dir, const std::string& storeName) {
    Profile profile(dir);
    FolderInfo store = profile.createStore(storeName);
    for (const char* name : {kInboxName, kSentName, kDeletedName, kDraftsName}) {
        std::error_code ec;
        if (!fs::exists(store.dir / fs::path(name), ec))
            profile.createFolder(store.entryId, name, kMailItems);
    }
    std::error_code ec;
    if (!fs::exists(store.dir / fs::path(kContactsName), ec))
        profile.createFolder(store.entryId, kContactsName, kContactItems);
}

}  // namespace mailclient::store
