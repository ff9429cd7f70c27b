/*
 * Windows-style library loading built on dlopen. A name is mapped to a shared-object file name,
 * tried in a fixed list of folders, then handed to the dynamic linker. Every load uses RTLD_NOW |
 * RTLD_LOCAL; GetProcAddress and FreeLibrary forward to dlsym and dlclose.
 */
#include "platform/core/library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/core/paths.h"

namespace platform {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::filesystem::path thisModuleDir() {
    Dl_info info{};
    // dladdr on a function defined here gives the file of the module that contains it. The result
    // is empty when dladdr fails.
    if (dladdr(reinterpret_cast<void*>(&sharedObjectName), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path();
    return {};
}

HMODULE tryOpen(const std::filesystem::path& file) {
    std::error_code ec;
    // A file that is absent from a folder moves the search to the next folder without calling
    // dlopen.
    if (!std::filesystem::exists(file, ec)) return nullptr;
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::string sharedObjectName(const std::string& name) {
    std::string base = name;
    std::string lower;
    for (char c : base) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // ".dll" is removed ignoring letter case. Names ending in ".so" or holding ".so." are kept as
    // they are; otherwise "lib" is added unless present. For example, "PelorinMapi.DLL" becomes
    // "libPelorinMapi.so".
    if (endsWith(lower, ".dll")) base.resize(base.size() - 4);
    if (endsWith(base, ".so") || base.find(".so.") != std::string::npos) return base;
    if (base.rfind("lib", 0) != 0) base = "lib" + base;
    return base + ".so";
}

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) return nullptr;
    std::string given = name;
    if (given.find('/') != std::string::npos) return dlopen(name, RTLD_NOW | RTLD_LOCAL);
    const std::string file = sharedObjectName(given);
    std::error_code ec;
    // An empty entry is skipped; this covers a current_path that failed and sets ec.
    for (const auto& dir : {std::filesystem::current_path(ec), paths::appDir(), thisModuleDir()}) {
        if (dir.empty()) continue;
        if (HMODULE m = tryOpen(dir / file)) return m;
    }
    // Passing the bare file name lets the dynamic linker search its usual library path.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const char* symbol) {
    // A null module or symbol returns nullptr without calling dlsym.
    return module && symbol ? dlsym(module, symbol) : nullptr;
}

void FreeLibrary(HMODULE module) {
    if (module) dlclose(module);
}

}  // namespace platform
