/*
 * Works out where the run-time home folder and its app, registry and mail folders are. A
 * process-wide override set by setHome comes first, then the PELORIN_HOME environment variable,
 * then HOME/.local/share/pelorin, with /tmp standing in when HOME is unset or empty. The *Dir
 * functions create the folder before returning it, while the *Location functions only compute the
 * path.
 */
#include "platform/core/paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace platform::paths {
namespace {

// gMutex guards gOverride, which any thread may set or read.
std::mutex gMutex;
std::filesystem::path gOverride;

std::filesystem::path ensure(const std::filesystem::path& dir) {
    std::error_code ec;
    // Creation errors go into ec and are dropped, so the path comes back whether or not the folder
    // could be made.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace

std::filesystem::path homeLocation() {
    {
        std::lock_guard lock(gMutex);
        if (!gOverride.empty()) return gOverride;
    }
    if (const char* env = std::getenv("PELORIN_HOME"); env && *env) return env;
    const char* userHome = std::getenv("HOME");
    std::filesystem::path base = userHome && *userHome ? userHome : "/tmp";
    return base / ".local/share/pelorin";
}

std::filesystem::path home() {
    return ensure(homeLocation());
}

void setHome(const std::filesystem::path& dir) {
    std::lock_guard lock(gMutex);
    gOverride = dir.empty() ? dir : std::filesystem::absolute(dir);
}

std::filesystem::path appDir() {
    return ensure(home() / "app");
}
std::filesystem::path registryDir() {
    return ensure(home() / "registry");
}
std::filesystem::path mailDir() {
    return ensure(home() / "mail");
}
std::filesystem::path registryLocation() {
    return homeLocation() / "registry";
}
std::filesystem::path mailLocation() {
    return homeLocation() / "mail";
}

}  // namespace platform::paths
