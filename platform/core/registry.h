// The registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE with keys, sub-keys
// and REG_SZ / REG_DWORD values, behind the Windows API's calls and results.
//
// Each hive is one text file under paths::registryDir() ("HKCU.reg",
// "HKLM.reg"). Every change re-reads the hive under an exclusive file lock,
// applies itself and writes the file to a temporary name that is renamed into
// place, so several processes (the add-in, the update manager, the updater)
// share the same keys without losing a value. A damaged hive file (a line
// that cannot be read, a file cut short) is read as far as it can be: every
// readable line counts, the damaged file is kept aside, what could be read
// takes its place, and the damage is recorded for the program to tell the
// user (and written to standard error). HKLM accepts writes only when the
// process may write its file (the stand-in for administrator rights).
//
// Texts are 8-bit in the system code page (949), stored byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using HKEY = std::uintptr_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using REGSAM = std::uint32_t;

inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002,
                        KEY_CREATE_SUB_KEY = 0x0004, KEY_ENUMERATE_SUB_KEYS = 0x0008,
                        KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;

inline constexpr LONG ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5,
                      ERROR_INVALID_HANDLE = 6, ERROR_WRITE_FAULT = 29,
                      ERROR_INVALID_PARAMETER = 87, ERROR_DISK_FULL = 112, ERROR_MORE_DATA = 234,
                      ERROR_NO_MORE_ITEMS = 259, ERROR_KEY_DELETED = 1018;

// RegCreateKeyExA's disposition.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

// Handles remember their hive, key path and access; every call reads or
// changes the hive file as it is at that moment. A change that cannot be
// written leaves the hive as it was and says why: ERROR_DISK_FULL (no space
// or quota left), ERROR_ACCESS_DENIED (no right to write the file or its
// folder, a read-only file system) or ERROR_WRITE_FAULT (any other failure). A handle without
// KEY_SET_VALUE / KEY_CREATE_SUB_KEY refuses changes with ERROR_ACCESS_DENIED,
// and a handle whose key another process deleted gives ERROR_KEY_DELETED.

// Opens an existing key. `subKey` may be empty or null (the key itself).
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens a key, creating it and its parents when missing.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* klass, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// Reads a value into the caller's buffer. With `data` null, reports the size
// in `*size`. A value larger than `*size` fails with ERROR_MORE_DATA and sets
// `*size` to the size needed. REG_SZ sizes count the terminating NUL.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, unsigned char* data,
                      DWORD* size);
// Writes a value; REG_SZ data is stored up to its first NUL.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type,
                    const unsigned char* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
// Deletes a key that has no sub-keys.
LONG RegDeleteKeyA(HKEY key, const char* subKey);

// Enumerate sub-key and value names by index; ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* klass,
                   DWORD* klassSize, void* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   unsigned char* data, DWORD* dataSize);

// Conveniences for code that does not need the buffer rules.
namespace registry {
std::optional<std::string> readString(HKEY root, const std::string& subKey,
                                      const std::string& name);
std::optional<DWORD> readDword(HKEY root, const std::string& subKey, const std::string& name);
bool writeString(HKEY root, const std::string& subKey, const std::string& name,
                 const std::string& value);
bool writeDword(HKEY root, const std::string& subKey, const std::string& name, DWORD value);
bool deleteValue(HKEY root, const std::string& subKey, const std::string& name);

// One value for writeValues: a REG_SZ text (without its NUL) or a REG_DWORD
// as 4 little-endian bytes.
struct NamedValue {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};
// Writes several values of a key (created when missing) in one change of
// the hive, so that they reach the disk together or not at all, with one
// flush instead of one per value. Returns ERROR_SUCCESS or why the hive
// could not be written (see above).
LONG writeValues(HKEY root, const std::string& subKey, const std::vector<NamedValue>& values);
// The four bytes of a REG_DWORD value.
std::string dwordBytes(DWORD value);

// A damaged hive file this process found.
struct HiveDamage {
    std::string hive;    // "HKCU" or "HKLM"
    std::string file;    // the hive file
    std::string keptAs;  // the damaged file's new name; empty when it stays where it was
    int unreadableLines = 0;
    // Key paths (system code page) with settings that could not be read;
    // "" for a key whose own header was unreadable.
    std::vector<std::string> damagedKeys;
    bool cut = false;     // the file ended inside its structure: what followed is lost
    std::string lastKey;  // the last key read before the cut
};
// The damage not yet taken, each damaged file once: what any process found
// and kept aside (recorded beside the hive until taken), and what this
// process found in files it could not move. For the program that tells the
// user.
std::vector<HiveDamage> takeHiveDamage();
// Called on the finding thread each time damage is recorded, possibly with
// the hive's file lock held: the listener must not use the registry itself
// (post the work to the program's own loop instead). Empty removes it.
void setHiveDamageListener(std::function<void()> listener);
}  // namespace registry

}  // namespace platform
