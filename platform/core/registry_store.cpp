#include "platform/core/registry_store.h"
#include "platform/core/file_steps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/paths.h"
#include "platform/core/stale_files.h"

namespace platform::reg {
namespace {

namespace fs = std::filesystem;

// An flock held on the hive's lock file while it lives. The hive file itself
// is replaced by rename, so the lock lives on a file that stays put.
class HiveLock {
public:
    HiveLock(const fs::path& hiveFile, bool exclusive) {
        std::string lockPath = hiveFile.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            ::fchmod(fd_, 0666);  // every user of the machine shares HKLM's lock
        } else {
            // A reader without write rights on the folder can still lock an existing file.
            fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (fd_ < 0) return;  // renames keep reads whole even without the lock
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    int fd_ = -1;
};

bool readFile(const fs::path& path, std::string& text) {
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Reads the hive file into `root`: every line that can be read. False when
// the file is damaged (see `report`); no file at all is an empty hive.
bool load(const fs::path& path, Key& root, ParseReport& report) {
    std::string text;
    if (!readFile(path, text)) {
        root = Key{};
        report = ParseReport{};
        return true;
    }
    return parse(text, root, report);
}

// Moves a damaged hive file to "<file>.corrupt-<time>[-n]", never over an
// earlier one. Returns the new path, or empty when it could not be moved.
fs::path moveAside(const fs::path& path) {
    std::string base = path.string() + ".corrupt-" + platform::FileTimeStamp();
    for (int n = 1; n < 1000; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
        // File systems without RENAME_NOREPLACE: link refuses an existing name too.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

LONG errorForErrno(int err) {
    if (err == ENOSPC || err == EDQUOT) return ERROR_DISK_FULL;
    return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

// Writes `text` to a new temporary file beside the hive and syncs it; the
// caller renames it into place. Temporary hive files carry the writer's
// process id: "<hive>.tmp<pid>.XXXXXX".
LONG writeTemporary(const fs::path& path, const std::string& text, std::string& temp) {
    temp = path.string() + ".tmp" + std::to_string(::getpid()) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errorForErrno(errno);
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return errorForErrno(err);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return errorForErrno(err);
    }
    return ERROR_SUCCESS;
}

LONG writeAtomically(const fs::path& path, const std::string& text) {
    std::string temp;
    if (LONG rc = writeTemporary(path, text, temp); rc != ERROR_SUCCESS) return rc;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return errorForErrno(err);
    }
    // The new name lasts only once the folder holding it is on the disk.
    if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ERROR_SUCCESS;
}

// Damage of files that stay where they are (a read-only HKLM), found by this
// process, until the program takes it.
std::mutex gDamageMutex;
std::vector<registry::HiveDamage> gDamage;
std::set<std::string> gDamageSeen;  // such files by identity, and lists not removed
std::function<void()> gDamageListener;

// "<hive>.untold-damage": the names of the damaged files kept aside that the
// user has not been told of yet, one a line. Any program may find the damage
// (the update manager at login, say); the mail client tells the user.
fs::path untoldListPath(const fs::path& hive) {
    return hive.string() + ".untold-damage";
}

registry::HiveDamage damageOf(Hive hive, const fs::path& path, const fs::path& kept,
                              const ParseReport& report) {
    registry::HiveDamage damage;
    damage.hive = hiveName(hive);
    damage.file = path.string();
    damage.keptAs = kept.string();
    damage.unreadableLines = report.unreadableLines;
    damage.damagedKeys = report.damagedKeys;
    damage.cut = report.cut;
    damage.lastKey = report.lastKey;
    return damage;
}

bool appendLine(const fs::path& file, const std::string& line) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = line + '\n';
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// Under the exclusive lock: records damage for the user, once per damaged
// file (a file that could not be moved aside is found again by every read,
// and counts once per identity and change time).
void recordDamage(Hive hive, const fs::path& path, const fs::path& kept,
                  const ParseReport& report) {
    std::function<void()> listener;
    {
        std::lock_guard lock(gDamageMutex);
        if (kept.empty()) {
            struct stat st {};
            ::stat(path.c_str(), &st);
            std::string id = path.string() + '|' + std::to_string(st.st_ino) + '|' +
                             std::to_string(st.st_mtim.tv_sec) + '.' +
                             std::to_string(st.st_mtim.tv_nsec);
            if (!gDamageSeen.insert(id).second) return;
        }
        if (kept.empty() || !appendLine(untoldListPath(path), kept.filename().string()))
            gDamage.push_back(damageOf(hive, path, kept, report));
        listener = gDamageListener;
    }
    const std::string where =
        report.firstBadLine > 0
            ? " (line " + std::to_string(report.firstBadLine) + ": " + report.firstReason + ")"
            : std::string();
    std::fprintf(
        stderr,
        "registry: the hive file %s is damaged%s%s: %d unreadable line(s); the "
        "readable settings are kept%s%s\n",
        path.c_str(), report.cut ? ", cut short" : "", where.c_str(), report.unreadableLines,
        kept.empty() ? " and the file could not be moved aside" : ", the file was moved to ",
        kept.c_str());
    if (listener) listener();
}

// The damage on a hive's untold list, read again from the kept files; the
// list is removed.
void takeUntold(Hive hive, std::vector<registry::HiveDamage>& out) {
    const fs::path path = hivePath(hive);
    const fs::path list = untoldListPath(path);
    if (::access(list.c_str(), F_OK) != 0) return;
    HiveLock lock(path, true);
    std::string names;
    if (!readFile(list, names)) return;
    const bool removed = ::unlink(list.c_str()) == 0;
    std::string_view rest = names;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string name(rest.substr(0, eol));
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (name.empty() || name.find('/') != std::string::npos) continue;
        const fs::path kept = path.parent_path() / name;
        {
            // A list this process may not remove is told once.
            std::lock_guard guard(gDamageMutex);
            if (!removed && !gDamageSeen.insert("told|" + kept.string()).second) continue;
        }
        std::string text;
        if (!readFile(kept, text)) continue;  // the user removed it meanwhile
        Key root;
        ParseReport report;
        parse(text, root, report);
        out.push_back(damageOf(hive, path, kept, report));
    }
}

// Under the exclusive lock: keeps a damaged hive file aside and puts what
// could be read from it in its place, so the readable settings stay and the
// damage is found once. The new file is complete before the damaged one
// moves. Where neither can be done (a read-only HKLM), the file stays and is
// read the same way each time.
void keepAsideDamaged(Hive hive, const fs::path& path, const Key& readable,
                      const ParseReport& report) {
    fs::path kept;
    std::string temp;
    if (hiveWritable(hive) &&
        writeTemporary(path, serialize(readable, hiveName(hive)), temp) == ERROR_SUCCESS) {
        kept = moveAside(path);
        if (kept.empty()) {
            ::unlink(temp.c_str());
        } else if (::rename(temp.c_str(), path.c_str()) != 0) {
            ::unlink(temp.c_str());
            if (::rename(kept.c_str(), path.c_str()) == 0) kept.clear();
        }
    }
    recordDamage(hive, path, kept, report);
}

// Under the exclusive lock: removes the temporary files of the hive that a
// killed writer left, those whose process is gone, and those of the older
// naming without a process id ("<hive>.XXXXXX") once they are an hour old.
void removeStaleTemporaries(const fs::path& path) {
    const std::string prefix = path.filename().string() + ".";
    RemoveStaleFiles(path.parent_path().string(), [&](const std::string& name, double age) {
        if (name.compare(0, prefix.size(), prefix) != 0) return false;
        const std::string rest = name.substr(prefix.size());
        if (rest.compare(0, 3, "tmp") == 0) {
            const pid_t pid = ProcessIdAfter(rest, "tmp");
            return pid > 0 && ProcessIsGone(pid);
        }
        const bool oldNaming =
            rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c));
            });
        return oldNaming && age > 3600;
    });
}

}  // namespace

const char* hiveName(Hive hive) {
    return hive == Hive::CurrentUser ? "HKCU" : "HKLM";
}

fs::path hivePath(Hive hive) {
    return paths::registryDir() / (std::string(hiveName(hive)) + ".reg");
}

bool hiveWritable(Hive hive) {
    fs::path path = hivePath(hive);
    if (::access(path.parent_path().c_str(), W_OK | X_OK) != 0) return false;
    return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

void readHive(Hive hive, const std::function<void(const Key& root)>& use) {
    fs::path path = hivePath(hive);
    Key root;
    ParseReport report;
    {
        HiveLock lock(path, false);
        if (load(path, root, report)) {
            use(root);
            return;
        }
    }
    // Damaged: take the exclusive lock to keep it aside (unless another
    // process did so meanwhile), then read what is there now.
    HiveLock lock(path, true);
    if (!load(path, root, report)) keepAsideDamaged(hive, path, root, report);
    use(root);
}

LONG changeHive(Hive hive, const std::function<LONG(Key& root, bool& changed)>& change) {
    fs::path path = hivePath(hive);
    if (!hiveWritable(hive)) return ERROR_ACCESS_DENIED;
    HiveLock lock(path, true);
    removeStaleTemporaries(path);
    Key root;
    ParseReport report;
    if (!load(path, root, report)) keepAsideDamaged(hive, path, root, report);
    bool changed = false;
    LONG result = change(root, changed);
    if (result != ERROR_SUCCESS || !changed) return result;
    return writeAtomically(path, serialize(root, hiveName(hive)));
}

}  // namespace platform::reg

namespace platform::registry {

std::vector<HiveDamage> takeHiveDamage() {
    std::vector<HiveDamage> taken;
    for (reg::Hive hive : {reg::Hive::CurrentUser, reg::Hive::LocalMachine})
        reg::takeUntold(hive, taken);
    std::lock_guard lock(reg::gDamageMutex);
    for (HiveDamage& damage : reg::gDamage) taken.push_back(std::move(damage));
    reg::gDamage.clear();
    return taken;
}

void setHiveDamageListener(std::function<void()> listener) {
    std::lock_guard lock(reg::gDamageMutex);
    reg::gDamageListener = std::move(listener);
}

}  // namespace platform::registry
