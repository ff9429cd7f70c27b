#include "platform/core/registry_store.h"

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

enum class Loaded { Ok, Corrupt };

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

Loaded load(const fs::path& path, Key& root, ParseError& error) {
    std::string text;
    if (!readFile(path, text)) {
        root = Key{};  // no hive file yet: an empty hive
        return Loaded::Ok;
    }
    return parse(text, root, error) ? Loaded::Ok : Loaded::Corrupt;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves a corrupt hive file to "<file>.corrupt-<time>[-n]", never over an
// earlier one. Returns the new path, or empty when it could not be moved.
fs::path moveAside(const fs::path& path) {
    std::string base = path.string() + ".corrupt-" + timestamp();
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

// A corrupt file that cannot be moved (a read-only HKLM) is reported once per file.
void reportUnmovable(const fs::path& path, const ParseError& error) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    struct stat st {};
    ::stat(path.c_str(), &st);
    std::string id = path.string() + '|' + std::to_string(st.st_ino) + '|' +
                     std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
    std::lock_guard lock(mutex);
    if (!reported.insert(id).second) return;
    std::fprintf(stderr,
                 "registry: the hive file %s cannot be read (line %d: %s) and could not be "
                 "moved aside; going on with an empty hive\n",
                 path.c_str(), error.line, error.reason.c_str());
}

// Under the exclusive lock: sets a corrupt hive file aside and reports it.
void setAsideCorrupt(const fs::path& path, const ParseError& error) {
    fs::path kept = moveAside(path);
    if (kept.empty()) {
        reportUnmovable(path, error);
        return;
    }
    std::fprintf(stderr,
                 "registry: the hive file %s cannot be read (line %d: %s); it was moved to %s "
                 "and the registry goes on with an empty hive\n",
                 path.c_str(), error.line, error.reason.c_str(), kept.c_str());
}

LONG errorForErrno(int err) {
    return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

// Temporary hive files carry the writer's process id: "<hive>.tmp<pid>.XXXXXX".
LONG writeAtomically(const fs::path& path, const std::string& text) {
    std::string temp = path.string() + ".tmp" + std::to_string(::getpid()) + ".XXXXXX";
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
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return errorForErrno(err);
    }
    return ERROR_SUCCESS;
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
    ParseError error;
    {
        HiveLock lock(path, false);
        if (load(path, root, error) == Loaded::Ok) {
            use(root);
            return;
        }
    }
    // Corrupt: take the exclusive lock to set it aside (unless another
    // process did so meanwhile), then read what is there now.
    HiveLock lock(path, true);
    if (load(path, root, error) == Loaded::Corrupt) {
        setAsideCorrupt(path, error);
        root = Key{};
    }
    use(root);
}

LONG changeHive(Hive hive, const std::function<LONG(Key& root, bool& changed)>& change) {
    fs::path path = hivePath(hive);
    if (!hiveWritable(hive)) return ERROR_ACCESS_DENIED;
    HiveLock lock(path, true);
    removeStaleTemporaries(path);
    Key root;
    ParseError error;
    if (load(path, root, error) == Loaded::Corrupt) {
        setAsideCorrupt(path, error);
        root = Key{};
    }
    bool changed = false;
    LONG result = change(root, changed);
    if (result != ERROR_SUCCESS || !changed) return result;
    return writeAtomically(path, serialize(root, hiveName(hive)));
}

}  // namespace platform::reg
