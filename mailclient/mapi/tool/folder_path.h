// Finding a profile folder by a path of names, as the command line names it.
#pragma once

#include "mailclient/model/store/profile.h"

#include <optional>
#include <string>

namespace mailclient::tool {

// "받은 편지함" is looked for under the first store; "개인 폴더/받은 편지함"
// starts at the store of that name. Names are separated by "/".
std::optional<store::FolderInfo> findFolderByPath(store::Profile& profile, const std::string& path);

}  // namespace mailclient::tool
