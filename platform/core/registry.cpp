// Placeholder until the file-backed registry lands.
#include "platform/core/registry.h"

namespace platform {
LONG RegOpenKeyExA(HKEY, const char*, DWORD, REGSAM, HKEY*) { return ERROR_FILE_NOT_FOUND; }
LONG RegCreateKeyExA(HKEY, const char*, DWORD, char*, DWORD, REGSAM, void*, HKEY*, DWORD*) {
    return ERROR_ACCESS_DENIED;
}
LONG RegCloseKey(HKEY) { return ERROR_SUCCESS; }
LONG RegQueryValueExA(HKEY, const char*, DWORD*, DWORD*, unsigned char*, DWORD*) {
    return ERROR_FILE_NOT_FOUND;
}
LONG RegSetValueExA(HKEY, const char*, DWORD, DWORD, const unsigned char*, DWORD) {
    return ERROR_ACCESS_DENIED;
}
LONG RegDeleteValueA(HKEY, const char*) { return ERROR_FILE_NOT_FOUND; }
LONG RegDeleteKeyA(HKEY, const char*) { return ERROR_FILE_NOT_FOUND; }
LONG RegEnumKeyExA(HKEY, DWORD, char*, DWORD*, DWORD*, char*, DWORD*, void*) {
    return ERROR_NO_MORE_ITEMS;
}
LONG RegEnumValueA(HKEY, DWORD, char*, DWORD*, DWORD*, DWORD*, unsigned char*, DWORD*) {
    return ERROR_NO_MORE_ITEMS;
}
namespace registry {
std::optional<std::string> readString(HKEY, const std::string&, const std::string&) { return {}; }
std::optional<DWORD> readDword(HKEY, const std::string&, const std::string&) { return {}; }
bool writeString(HKEY, const std::string&, const std::string&, const std::string&) { return false; }
bool writeDword(HKEY, const std::string&, const std::string&, DWORD) { return false; }
bool deleteValue(HKEY, const std::string&, const std::string&) { return false; }
}  // namespace registry
}  // namespace platform
