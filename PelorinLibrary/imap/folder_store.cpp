#include "PelorinLibrary/imap/folder_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/imap/folder_changes.h"
#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/store_files.h"

namespace pelorin {
namespace {

const char kMarkerName[] = "/folder.vsm";

// Walks below a folder stop this many levels down: a folder name of 299
// characters has at most 150 levels, and the walks recurse once per level.
constexpr int kFolderDepthLimit = 150;

// Empties the open directory (the call takes the handle): files and links
// are removed, never followed; real sub-directories are emptied and removed
// down to the depth limit. Whether everything in it went.
bool EmptyDirectory(int directory, int depth) {
    DIR* handle = ::fdopendir(directory);
    if (!handle) {
        ::close(directory);
        return false;
    }
    const int at = ::dirfd(handle);
    bool emptied = true;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            emptied = ::unlinkat(at, name.c_str(), 0) == 0 && emptied;
            continue;
        }
        const int sub =
            depth < kFolderDepthLimit
                ? ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                : -1;
        emptied = sub >= 0 && EmptyDirectory(sub, depth + 1) &&
                  ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
    }
    ::closedir(handle);
    return emptied;
}

bool RemoveTree(const std::string& dir) {
    const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return false;
    EmptyDirectory(directory, 1);
    return ::rmdir(dir.c_str()) == 0;
}

// Every level of the name is a folder's own name: an empty level or "."
// names the folder above it ("." alone the whole store, "INBOX/" the INBOX).
bool NamesOneFolder(const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string level =
            name.substr(start, slash == std::string::npos ? slash : slash - start);
        if (level.empty() || level == ".") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

FolderStore::FolderStore(const std::string& root) : root_(root.substr(0, kMailboxRootLimit)) {}

bool FolderStore::Create(const std::string& name) {
    const std::string dir = FolderPath(root_, name);
    if (::mkdir(dir.c_str(), 0755) != 0) return false;
    NoteFolderTreeChange();
    SetSubscribed(name, true);
    return true;
}

bool FolderStore::Delete(const std::string& name) {
    if (EqualsIgnoreCase(name, "inbox") || !NamesOneFolder(name)) return false;
    // A folder reached through a link lies outside the store.
    if (LeadsThroughLink(root_, name)) return false;
    const bool removed = RemoveTree(FolderPath(root_, name));
    // Also when only part of it went: its files are gone from under the
    // sessions that hold it.
    NoteFolderTreeChange();
    return removed;
}

bool FolderStore::Rename(const std::string& oldName, const std::string& newName) {
    if (::rename(FolderPath(root_, oldName).c_str(), FolderPath(root_, newName).c_str()) != 0)
        return false;
    NoteFolderTreeChange();
    return true;
}

bool FolderStore::SetSubscribed(const std::string& name, bool subscribed) {
    const std::string dir = FolderPath(root_, name);
    if (!IsDirectory(dir)) return false;
    return ReplaceFile(dir + kMarkerName, std::string(1, static_cast<char>(2 + subscribed)));
}

bool FolderStore::IsSubscribed(const std::string& name) const {
    std::FILE* marker = std::fopen((FolderPath(root_, name) + kMarkerName).c_str(), "rb");
    if (!marker) return false;
    const int byte = std::fgetc(marker);
    std::fclose(marker);
    return byte != EOF && byte != 0 && byte != 2;
}

std::vector<std::string> FolderStore::List(const std::string& reference, const std::string& pattern,
                                           int filter) const {
    std::string start = reference + "/" + pattern;
    start.resize(start.rfind('/'));
    while (!start.empty() && start.front() == '/') start.erase(0, 1);
    std::vector<std::string> names;
    // Below the start, links are skipped as they are met.
    if (!LeadsThroughLink(root_, start)) Walk(start, filter, names, 1);
    return names;
}

void FolderStore::Walk(const std::string& relative, int filter, std::vector<std::string>& names,
                       int depth) const {
    for (const std::string& sub : ListSubdirectories(FolderPath(root_, relative))) {
        const std::string name = relative.empty() ? sub : relative + "/" + sub;
        if (filter == -1 || filter == (IsSubscribed(name) ? 1 : 0)) names.push_back(name);
        if (depth < kFolderDepthLimit) Walk(name, filter, names, depth + 1);
    }
}

}  // namespace pelorin
