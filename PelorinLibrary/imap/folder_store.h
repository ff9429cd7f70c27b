// Folders as directories under the mailbox root, each with a one-byte
// subscription marker "folder.vsm" (2 + subscribed). Works on the directory
// tree directly, without the store mutex.
#pragma once

#include <string>
#include <vector>

namespace pelorin {

class FolderStore {
public:
    explicit FolderStore(const std::string& root);

    // One level: the parent must exist. Marks the new folder subscribed.
    bool Create(const std::string& name);
    // Refuses INBOX in any letter case, a name with an empty or "." level and
    // a folder reached through a link; removes the folder with everything in
    // it, removing links in it as links.
    bool Delete(const std::string& name);
    bool Rename(const std::string& oldName, const std::string& newName);
    bool SetSubscribed(const std::string& name, bool subscribed);
    bool IsSubscribed(const std::string& name) const;
    // Folder names below the directory that reference + "/" + pattern names
    // up to its last "/", at every depth, each before its sub-folders.
    // filter -1 lists all, otherwise only folders whose subscribed state
    // equals it.
    std::vector<std::string> List(const std::string& reference, const std::string& pattern,
                                  int filter) const;

private:
    void Walk(const std::string& relative, int filter, std::vector<std::string>& names,
              int depth) const;

    std::string root_;
};

}  // namespace pelorin
