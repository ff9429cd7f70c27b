#include "PelorinLibrary/imap/folder_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/imap/folder_changes.h"
#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/store_files.h"

namespace pelorin {
namespace {

const char kMarkerName[] = "/folder.vsm";

bool RemoveTree(const std::string& dir) {
    for (const std::string& sub : ListSubdirectories(dir)) RemoveTree(dir + "/" + sub);
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(dir, error)) {
        if (!item.is_directory(error)) std::filesystem::remove(item.path(), error);
    }
    return ::rmdir(dir.c_str()) == 0;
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
    if (EqualsIgnoreCase(name, "inbox")) return false;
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
    Walk(start, filter, names);
    return names;
}

void FolderStore::Walk(const std::string& relative, int filter,
                       std::vector<std::string>& names) const {
    for (const std::string& sub : ListSubdirectories(FolderPath(root_, relative))) {
        const std::string name = relative.empty() ? sub : relative + "/" + sub;
        if (filter == -1 || filter == (IsSubscribed(name) ? 1 : 0)) names.push_back(name);
        Walk(name, filter, names);
    }
}

}  // namespace pelorin
