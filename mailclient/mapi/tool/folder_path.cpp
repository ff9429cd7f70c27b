/*
 * Resolves a slash-separated path of folder names against a profile's stores, going down one
 * subfolder level per name.
 */
#include "mailclient/mapi/tool/folder_path.h"

#include <vector>

namespace mailclient::tool {
namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    // The <= lets the segment after the last slash be taken. Empty segments are dropped, so
    // "a//b/" splits like "a/b", and "" or "/" give no names.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        if (slash > pos) names.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return names;
}

std::optional<store::FolderInfo> walk(store::Profile& profile, store::FolderInfo folder,
                                      const std::vector<std::string>& names, std::size_t from) {
    for (std::size_t i = from; i < names.size(); ++i) {
        std::optional<store::FolderInfo> child;
        for (const store::FolderInfo& sub : profile.subFolders(folder.entryId))
            if (sub.name == names[i]) child = sub;
        if (!child) return std::nullopt;
        folder = *child;
    }
    return folder;
}

}  // namespace

std::optional<store::FolderInfo> findFolderByPath(store::Profile& profile,
                                                  const std::string& path) {
    std::vector<std::string> names = splitPath(path);
    std::vector<store::FolderInfo> stores = profile.stores();
    if (names.empty() || stores.empty()) return std::nullopt;
    for (const store::FolderInfo& top : stores)
        if (top.name == names[0]) return walk(profile, top, names, 1);
    return walk(profile, stores.front(), names, 0);
}

}  // namespace mailclient::tool
