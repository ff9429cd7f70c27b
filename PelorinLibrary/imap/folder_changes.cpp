#include "PelorinLibrary/imap/folder_changes.h"

#include <mutex>
#include <unordered_map>

#include "PelorinLibrary/imap/store_mutex.h"

namespace pelorin {
namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

struct Counts {
    std::unordered_map<std::string, uint64_t> folders;
    uint64_t tree = 0;
};

Counts& TheCounts() {
    // Never destroyed, as the store mutex: a session thread left running
    // after a stop may still count a change at exit.
    static auto* counts = new Counts;
    return *counts;
}

}  // namespace

uint64_t FolderChanges(const std::string& directory) {
    Hold hold(StoreMutex());
    const Counts& counts = TheCounts();
    const auto found = counts.folders.find(directory);
    return counts.tree + (found == counts.folders.end() ? 0 : found->second);
}

uint64_t NoteFolderChange(const std::string& directory) {
    Hold hold(StoreMutex());
    ++TheCounts().folders[directory];
    return FolderChanges(directory);
}

void NoteFolderTreeChange() {
    Hold hold(StoreMutex());
    ++TheCounts().tree;
}

}  // namespace pelorin
