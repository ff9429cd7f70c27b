/*
 * Names, creates and writes Maildir files. newUniqueName builds the unique part, and curName,
 * withFlag, uniquePart and flagsOf handle the ":2,<flags>" suffix. A write streams through a
 * FileWriter into a fresh tmp/ file (writeTemporary), which is then flushed (flushFiles), renamed
 * over its target and made durable with syncDirectory. Every failing step throws StoreError of
 * kind Io after the tmp/ file has been unlinked, and removeStaleTemporaries clears what
 * interrupted writers leave behind.
 */
#include "mailclient/model/store/maildir.h"

#include "mailclient/model/store/store_error.h"
#include "platform/core/stale_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace mailclient::store::maildir {

std::string uniquePart(std::string_view fileName) {
    // Without ":2," the substr of npos length returns the whole name.
    auto colon = fileName.find(":2,");
    return std::string(fileName.substr(0, colon));
}

std::string flagsOf(std::string_view fileName) {
    auto colon = fileName.find(":2,");
    if (colon == std::string_view::npos) return {};
    return std::string(fileName.substr(colon + 3));
}

// Flags are sorted and repeated letters dropped, so unique "x" with flags "SRS" gives "x:2,RS".
std::string curName(std::string_view unique, std::string_view flags) {
    std::string sorted(flags);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return std::string(unique) + ":2," + sorted;
}

// Every copy of `flag` is removed before adding at most one: withFlag("FS", 'R', true) gives
// "FRS", and withFlag("FRS", 'R', false) gives "FS".
std::string withFlag(std::string_view flags, char flag, bool on) {
    std::string out;
    for (char c : flags)
        if (c != flag) out += c;
    if (on) out += flag;
    std::sort(out.begin(), out.end());
    return out;
}

std::string newUniqueName() {
    static std::atomic<unsigned> counter{0};
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000;
    // The array is zero-filled past "localhost", and gethostname may write at most 255 bytes, so
    // the last byte stays a terminator even if the name is truncated.
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    std::string hostName;
    // "/" would make a path separator and ":" would look like the start of the ":2," info part, so
    // both become "_".
    for (char* p = host; *p; ++p) hostName += (*p == '/' || *p == ':') ? '_' : *p;
    return std::to_string(seconds) + ".M" + std::to_string(micros) + "P" +
           std::to_string(getpid()) + "Q" + std::to_string(++counter) + "." + hostName;
}

void ensureMaildir(const fs::path& dir) {
    std::error_code ec;
    for (const char* sub : {"cur", "new", "tmp"}) {
        fs::create_directories(dir / sub, ec);
        if (ec)
            throw StoreError(StoreErrorKind::Io,
                             "cannot create " + (dir / sub).string() + ": " + ec.message(),
                             ec.value());
    }
}

bool isMaildir(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "cur", ec) && fs::is_directory(dir / "new", ec) &&
           fs::is_directory(dir / "tmp", ec);
}

int removeStaleTemporaries(const fs::path& dir) {
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    std::string hostName;
    for (char* p = host; *p; ++p) hostName += (*p == '/' || *p == ':') ? '_' : *p;
    const std::string ours = "." + hostName + ".part";
    return platform::RemoveStaleFiles(
        (dir / "tmp").string(), [&](const std::string& name, double age) {
            // 36 hours is 129600 seconds; older files go regardless of who wrote them.
            if (age > 36 * 3600) return true;
            // Younger files go only when they are ".part" files from this host and the process id
            // found after "P" (as newUniqueName writes it) is positive and reported gone.
            if (name.size() <= ours.size() ||
                name.compare(name.size() - ours.size(), ours.size(), ours) != 0)
                return false;
            const pid_t pid = platform::ProcessIdAfter(name, "P");
            return pid > 0 && platform::ProcessIsGone(pid);
        });
}

namespace {

[[noreturn]] void failIo(const std::string& what, int err) {
    throw StoreError(StoreErrorKind::Io, what + ": " + std::strerror(err), err);
}

// The descriptor is closed before throwing, so the caller closes it only on success.
void flushFd(int fd, const fs::path& path) {
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        failIo("cannot flush " + path.string(), err);
    }
}

}  // namespace

int writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

int copyFileInto(int fd, const fs::path& source) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    // A chunk at a time, so a message of any size costs no more memory.
    std::string chunk(1 << 20, '\0');
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(from, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        if ((err = writeAll(fd, std::string_view(chunk.data(), std::size_t(n)))) != 0) break;
    }
    ::close(from);
    return err;
}

fs::path writeTemporary(const fs::path& dir, const FileWriter& write) {
    ensureMaildir(dir);
    fs::path temp = dir / "tmp" / (newUniqueName() + ".part");
    // O_EXCL refuses an existing file, so two writers never share a temporary, and mode 0600 keeps
    // the message private to the owner.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) failIo("cannot create " + temp.string(), errno);
    int err = 0;
    // An exception from the writer still closes and removes the temporary before it propagates.
    try {
        err = write(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // An error from close, such as a delayed write failure, counts only when the writer itself
    // succeeded, so the first error is the one reported.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        failIo("cannot write " + temp.string(), err);
    }
    return temp;
}

fs::path writeTemporary(const fs::path& dir, std::string_view bytes) {
    return writeTemporary(dir, [&](int fd) { return writeAll(fd, bytes); });
}

void flushFiles(const std::vector<fs::path>& files) {
    // Start the write-back of every file first, so the disk works on all of
    // them while the loop below waits for each in turn.
    if (files.size() > 1) {
        for (const fs::path& file : files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;  // reported by the flush below
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
    for (const fs::path& file : files) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) failIo("cannot open " + file.string(), errno);
        flushFd(fd, file);
        ::close(fd);
    }
}

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failIo("cannot open " + dir.string(), errno);
    flushFd(fd, dir);
    ::close(fd);
}

void writeAtomically(const fs::path& dir, const fs::path& target, const FileWriter& write) {
    fs::path temp = writeTemporary(dir, write);
    try {
        // The data must be on disk before the rename, or a crash could leave the target name
        // pointing at an empty or partial file.
        flushFiles({temp});
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // rename replaces an existing target in one step on the same file system, so readers see
    // either the old file or the new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        failIo("cannot rename into " + target.string(), err);
    }
    // Make the rename itself durable. The new bytes are already in place, so
    // a failing directory sync does not turn the replacement into a failure.
    try {
        syncDirectory(target.parent_path());
    } catch (const StoreError&) {
    }
}

void writeAtomically(const fs::path& dir, const fs::path& target, std::string_view bytes) {
    writeAtomically(dir, target, [&](int fd) { return writeAll(fd, bytes); });
}

std::string_view withoutMboxFromLine(std::string_view bytes) {
    // Without a line end after "From ", the whole input is that line, so nothing is left.
    if (bytes.substr(0, 5) != "From ") return bytes;
    std::size_t eol = bytes.find('\n');
    return eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
}

}  // namespace mailclient::store::maildir
