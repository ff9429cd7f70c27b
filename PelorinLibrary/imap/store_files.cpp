#include "PelorinLibrary/imap/store_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PelorinLibrary/header/header_text.h"
#include "platform/core/mail_header_limit.h"
#include "platform/core/stale_files.h"

namespace pelorin {
namespace {

bool WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string TemporaryName(const std::string& path) {
    return path + ".tmp" + std::to_string(::getpid());
}

// Directory entries of dir with their "is a directory" state.
template <typename Visit>
void ForEachEntry(const std::string& dir, Visit visit) {
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return;
    while (dirent* entry = ::readdir(handle)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Only real directories count: a link to a directory is skipped, so
        // a link back up the tree cannot make a walk endless.
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            directory = ::lstat((dir + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        visit(name, directory);
    }
    ::closedir(handle);
}

// Where the first CR LF CR LF at or after `from` starts. Led by the LFs:
// a header has a CR and an LF on every line, and one search per line is
// what either costs.
std::size_t FindHeaderEnd(const std::string& text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    for (std::size_t at = from + 1; at + 2 < size;) {
        const void* lf = std::memchr(data + at, '\n', size - 2 - at);
        if (!lf) break;
        at = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
        if (data[at - 1] == '\r' && data[at + 1] == '\r' && data[at + 2] == '\n') return at - 1;
        ++at;
    }
    return std::string::npos;
}

bool IsMessageFileName(const std::string& name) {
    return name.size() == 16 && EqualsIgnoreCase(std::string_view(name).substr(0, 4), "mesg") &&
           EqualsIgnoreCase(std::string_view(name).substr(12), ".msg");
}

}  // namespace

std::string FolderPath(const std::string& root, const std::string& folder) {
    const std::size_t slash = folder.find('/');
    std::string first = folder.substr(0, slash);
    if (EqualsIgnoreCase(first, "inbox") && !IsDirectory(root + first)) {
        ForEachEntry(root.empty() ? std::string(".") : root,
                     [&](const std::string& name, bool directory) {
                         if (directory && EqualsIgnoreCase(name, "inbox")) first = name;
                     });
    }
    return root + first + (slash == std::string::npos ? "" : folder.substr(slash));
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LeadsThroughLink(const std::string& root, const std::string& folder) {
    const std::string path = FolderPath(root, folder);
    for (std::size_t slash = path.find('/', root.size());; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        struct stat info {};
        if (level.size() > root.size() && ::lstat(level.c_str(), &info) == 0 &&
            S_ISLNK(info.st_mode))
            return true;
        if (slash == std::string::npos) return false;
    }
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReplaceFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = TemporaryName(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

bool CopyFileBytes(const std::string& source, const std::string& target, bool overwrite) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    if (!overwrite && FileExists(target)) {
        ::close(in);
        return false;
    }
    const std::string temporary = TemporaryName(target);
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (!WriteAll(out, block, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (ok) {
        // link fails when the target exists; rename replaces it.
        ok = overwrite ? ::rename(temporary.c_str(), target.c_str()) == 0
                       : ::link(temporary.c_str(), target.c_str()) == 0;
    }
    ::unlink(temporary.c_str());
    return ok;
}

std::vector<std::string> ListMessageFiles(const std::string& dir) {
    std::vector<std::string> names;
    ForEachEntry(dir, [&](const std::string& name, bool directory) {
        if (!directory && IsMessageFileName(name)) names.push_back(name);
    });
    return names;
}

std::string TakeMessageFileName(const std::string& dir) {
    // Read and written in place: eight digits in one page are never torn by
    // a killed process, and replacing the file through a rename would make
    // the file system start writing it out on every message. A damaged
    // number (a crash of the machine) is found out and the files counted.
    const int counter = ::open((dir + "/mesgnum.vsm").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (counter < 0) return {};
    long highest = -1;
    char digits[9] = {};
    if (::pread(counter, digits, 8, 0) == 8) {
        char* end = nullptr;
        const long value = std::strtol(digits, &end, 10);
        if (end == digits + 8 && value >= 0) highest = value;
    }
    // The number file is ahead of every name the store handed out: the next
    // name is one above it, unless a file of that name came another way.
    // Without a number, or with a taken name, the files are counted.
    auto name = [](long number) {
        char text[32];
        std::snprintf(text, sizeof text, "mesg%08ld.msg", number);
        return std::string(text);
    };
    if (highest < 0 || ::access((dir + "/" + name(highest + 1)).c_str(), F_OK) == 0) {
        highest = std::max(highest, 0L);
        for (const std::string& file : ListMessageFiles(dir)) {
            const long number = std::strtol(file.substr(4, 8).c_str(), nullptr, 10);
            if (number > highest) highest = number;
        }
    }
    bool recorded = false;
    if (highest < 99999999) {
        char text[16];
        std::snprintf(text, sizeof text, "%08ld", highest + 1);
        // Recorded before the file exists: a crash right after wastes a
        // number but never hands one out twice.
        recorded = ::pwrite(counter, text, 8, 0) == 8;
    }
    ::close(counter);
    return recorded ? name(highest + 1) : std::string();
}

bool ReadMessageHeader(const std::string& path, std::string* header) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ReadHeaderFrom(fd, header);
    ::close(fd);
    return true;
}

void ReadHeaderFrom(int fd, std::string* header) {
    header->clear();
    // Headers are mostly a few kilobytes: the first page usually holds the
    // end, and a long header is read on in larger blocks.
    std::size_t block = 4096;
    off_t offset = 0;
    for (;;) {
        const std::size_t before = header->size();
        if (before >= platform::kMailHeaderLimit) {
            // A header that never ends: its whole lines within the limit, and
            // nothing more of the file.
            header->resize(platform::kMailHeaderLimit);
            const std::size_t lastLf = header->rfind('\n');
            header->resize(lastLf == std::string::npos ? 0 : lastLf + 1);
            break;
        }
        block = std::min(block, platform::kMailHeaderLimit + 3 - before);
        header->resize(before + block);
        ssize_t got;
        do {
            got = ::pread(fd, header->data() + before, block, offset);
        } while (got < 0 && errno == EINTR);
        block = 16384;
        header->resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0) break;
        offset += got;
        // Search from a little before the new block: a terminator split
        // across two blocks is found too.
        const std::size_t end = FindHeaderEnd(*header, before >= 3 ? before - 3 : 0);
        if (end != std::string::npos) {
            header->resize(end + 4);
            break;
        }
    }
}

namespace {

bool WriterIsGone(const std::string& name, const std::string& marker) {
    const std::size_t at = name.rfind(marker);
    if (at == std::string::npos) return false;
    const pid_t pid = platform::ProcessIdAfter(name.substr(at), marker);
    return pid > 0 && platform::ProcessIsGone(pid);
}

void RemoveStaleFolderFiles(const std::string& dir, int depth) {
    platform::RemoveStaleFiles(dir, [](const std::string& name, double) {
        const std::size_t at = name.rfind(".tmp");
        return at != std::string::npos &&
               name.find_first_not_of("0123456789", at + 4) == std::string::npos &&
               WriterIsGone(name, ".tmp");
    });
    if (depth > 64) return;
    for (const std::string& sub : ListSubdirectories(dir))
        RemoveStaleFolderFiles(dir + "/" + sub, depth + 1);
}

}  // namespace

void RemoveStaleStoreFiles(const std::string& root) {
    const std::string top = root.empty() ? std::string(".") : root;
    platform::RemoveStaleFiles(top, [](const std::string& name, double age) {
        if (name == "append.temp") return age > 3600;
        return name.rfind("append.", 0) == 0 && name.size() > 5 &&
               name.compare(name.size() - 5, 5, ".temp") == 0 && WriterIsGone(name, "append.");
    });
    for (const std::string& sub : ListSubdirectories(top))
        RemoveStaleFolderFiles(top + "/" + sub, 0);
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
    std::vector<std::string> names;
    ForEachEntry(dir, [&](const std::string& name, bool directory) {
        if (directory) names.push_back(name);
    });
    return names;
}

}  // namespace pelorin
