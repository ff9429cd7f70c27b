#include "mailclient/mapi/profile_location.h"

#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <cstdlib>
#include <optional>

namespace mailclient::mapi {

namespace {

std::optional<std::filesystem::path> environmentOrRegistryProfile() {
    if (const char* env = std::getenv(kProfileEnvironment); env && *env) return env;
    auto stored =
        platform::registry::readString(platform::HKEY_CURRENT_USER, kProfileKey, kProfileValue);
    // Registry texts are in the system code page; paths on disk are UTF-8.
    if (stored && !stored->empty()) return platform::codepage::cp949ToUtf8(*stored);
    return std::nullopt;
}

}  // namespace

std::filesystem::path profileDirectory() {
    if (auto named = environmentOrRegistryProfile()) return *named;
    return platform::paths::mailDir();
}

std::filesystem::path profileLocation() {
    if (const char* env = std::getenv(kProfileEnvironment); env && *env) return env;
    std::error_code ec;
    // Reading the registry would make its folder; a home without one names nothing there.
    if (!std::filesystem::is_directory(platform::paths::registryLocation(), ec))
        return platform::paths::mailLocation();
    if (auto named = environmentOrRegistryProfile()) return *named;
    return platform::paths::mailLocation();
}

}  // namespace mailclient::mapi
