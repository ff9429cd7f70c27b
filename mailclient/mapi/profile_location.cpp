#include "mailclient/mapi/profile_location.h"

#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <cstdlib>

namespace mailclient::mapi {

std::filesystem::path profileDirectory() {
    if (const char* env = std::getenv(kProfileEnvironment); env && *env) return env;
    auto stored =
        platform::registry::readString(platform::HKEY_CURRENT_USER, kProfileKey, kProfileValue);
    // Registry texts are in the system code page; paths on disk are UTF-8.
    if (stored && !stored->empty()) return platform::codepage::cp949ToUtf8(*stored);
    return platform::paths::mailDir();
}

}  // namespace mailclient::mapi
