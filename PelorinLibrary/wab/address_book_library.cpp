/*
 * Chooses the file handed to dlopen for the address-book library. The default value of the DLLPath
 * key under HKEY_LOCAL_MACHINE is read as a REG_SZ of at most kMaxPath bytes. When it is missing,
 * of another type or empty, ::wab::kDefaultLibraryName is used instead. The name is converted from
 * code page 949 to UTF-8. A bare name becomes the path beside this module when a regular file of
 * that name is there; otherwise it is left for dlopen's own search.
 */
#include "PelorinLibrary/wab/address_book_library.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "mailclient/addressbook/wab_interfaces.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace pelorin::wab {
namespace {

constexpr const char* kDllPathKey = "Software\\Microsoft\\WAB\\DLLPath";
constexpr platform::DWORD kMaxPath = 260;

std::string registryLibraryName() {
    platform::HKEY key = 0;
    if (platform::RegOpenKeyExA(platform::HKEY_LOCAL_MACHINE, kDllPathKey, 0, platform::KEY_READ,
                                &key) != platform::ERROR_SUCCESS)
        return {};
    char buffer[kMaxPath] = {};
    platform::DWORD size = kMaxPath;
    platform::DWORD type = 0;
    platform::LONG rc = platform::RegQueryValueExA(key, "", nullptr, &type,
                                                   reinterpret_cast<unsigned char*>(buffer), &size);
    platform::RegCloseKey(key);
    if (rc != platform::ERROR_SUCCESS || type != platform::REG_SZ) return {};
    // size may count a terminating NUL. strnlen cuts at the first NUL within at most kMaxPath
    // bytes, so a value that fills the whole buffer without one still stays inside it.
    return std::string(buffer, strnlen(buffer, std::min<platform::DWORD>(size, kMaxPath)));
}

// The folder of the module this code is linked into (libPelorinLibrary.so).
std::filesystem::path moduleDir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleDir), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path() : path.parent_path();
}

}  // namespace

std::string resolveLibraryName(const std::string& name) {
    // Registry texts are in the system code page, file names in UTF-8.
    std::string file = platform::codepage::cp949ToUtf8(name);
    if (file.find('/') != std::string::npos) return file;
    std::filesystem::path beside = moduleDir() / file;
    std::error_code ec;
    if (!moduleDir().empty() && std::filesystem::is_regular_file(beside, ec))
        return beside.string();
    return file;
}

std::string addressBookLibraryPath() {
    std::string name = registryLibraryName();
    return resolveLibraryName(name.empty() ? ::wab::kDefaultLibraryName : name);
}

}  // namespace pelorin::wab
