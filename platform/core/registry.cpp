/*
 * Implements the Windows-style registry calls on top of reg::readHive and reg::changeHive. A
 * handle is a number that a process-wide table maps to an OpenKey, which holds the hive, the key's
 * names from the hive root and an access mask. The two root constants resolve without the table
 * and with full access. Each call resolves its handle, checks access bits, then reads or changes
 * the hive in a callback that looks the key path up afresh, so a key that is gone since the handle
 * was opened gives ERROR_KEY_DELETED. The registry:: helpers open or create a key, read or write
 * through it, and close the handle again.
 */
#include "platform/core/registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/core/registry_hive.h"
#include "platform/core/registry_store.h"

namespace platform {
namespace {

using reg::Hive;
using reg::Key;
using reg::Value;

// The rights that count as asking to write: an open asking for any of them on a hive that is not
// writable fails with ERROR_ACCESS_DENIED, even though the key exists.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /* DELETE */ |
                                0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

// What a handle stands for. Later calls check `access`, the mask given when this handle was
// opened, not the parent's.
struct OpenKey {
    Hive hive = Hive::CurrentUser;
    std::vector<std::string> path;
    REGSAM access = 0;
};

// Guards gHandles and gNextHandle, which every thread of the process shares.
std::mutex gHandlesMutex;
std::unordered_map<HKEY, OpenKey> gHandles;
// Starts at 0x100 and only grows by 4, so the first handles are 0x100, 0x104 and 0x108.
HKEY gNextHandle = 0x100;

// The root constants map to their hive's root with KEY_ALL_ACCESS. Other handles are copied out of
// the table under the lock, so callers work on a copy after it is released. Returns false for an
// unknown or closed handle.
bool resolve(HKEY key, OpenKey& out) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        out = {
            key == HKEY_CURRENT_USER ? Hive::CurrentUser : Hive::LocalMachine, {}, KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard lock(gHandlesMutex);
    auto it = gHandles.find(key);
    if (it == gHandles.end()) return false;
    out = it->second;
    return true;
}

// The handle stays in the table until RegCloseKey erases it.
HKEY addHandle(OpenKey key) {
    std::lock_guard lock(gHandlesMutex);
    HKEY handle = gNextHandle;
    gNextHandle += 4;
    gHandles.emplace(handle, std::move(key));
    return handle;
}

// Example: parent path {"Software"} with "Pelorin\Update" gives {"Software","Pelorin","Update"}. A
// null or empty sub-key gives the parent's own path.
std::vector<std::string> joinPath(const OpenKey& parent, const char* subKey) {
    std::vector<std::string> path = parent.path;
    for (std::string& name : reg::splitPath(subKey ? subKey : "")) path.push_back(std::move(name));
    return path;
}

// A separate read of the hive; it can be out of date by the time the caller acts on it.
bool keyExists(Hive hive, const std::vector<std::string>& path) {
    bool exists = false;
    reg::readHive(hive, [&](const Key& root) { exists = root.find(path) != nullptr; });
    return exists;
}

// Copies a value into a caller's buffer with the Windows API's size rules.
LONG copyData(const Value& value, DWORD* type, unsigned char* data, DWORD* size) {
    // A buffer with no size to say its length is refused before anything is written.
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if (type) *type = value.type;
    // REG_SZ data is stored without its NUL, so its size counts one extra byte: "abc" needs 4, and
    // a DWORD needs 4.
    DWORD needed = static_cast<DWORD>(value.data.size() + (value.type == REG_SZ ? 1 : 0));
    // With no size pointer, only the type is reported.
    if (!size) return ERROR_SUCCESS;
    // No buffer makes this a size query: it reports the size needed and succeeds.
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // The buffer is left untouched, and *size tells the caller what to retry with.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value.data.data(), value.data.size());
    if (value.type == REG_SZ) data[value.data.size()] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies an enumerated name; `*nameSize` counts the NUL on input, not on output.
LONG copyName(const std::string& name, char* buffer, DWORD* nameSize) {
    if (!buffer || !nameSize) return ERROR_INVALID_PARAMETER;
    // Name "Run" with *nameSize 4 fits (3 plus NUL) and leaves 3; with 3 it fails and *nameSize
    // stays 3.
    if (name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *nameSize = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

// *result is zeroed first, so a failed call leaves the caller holding 0. The key must exist before
// write rights are checked, so a missing key gives ERROR_FILE_NOT_FOUND even on a hive that is not
// writable.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey parent;
    if (!resolve(key, parent)) return ERROR_INVALID_HANDLE;
    OpenKey opened{parent.hive, joinPath(parent, subKey), access};
    if (!keyExists(opened.hive, opened.path)) return ERROR_FILE_NOT_FOUND;
    if ((access & kWriteAccess) && !reg::hiveWritable(opened.hive)) return ERROR_ACCESS_DENIED;
    *result = addHandle(std::move(opened));
    return ERROR_SUCCESS;
}

// Creating needs KEY_CREATE_SUB_KEY on the parent handle, but opening an existing key does not.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*,
                     HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey parent;
    if (!resolve(key, parent)) return ERROR_INVALID_HANDLE;
    OpenKey opened{parent.hive, joinPath(parent, subKey), access};
    bool created = false;
    if (!keyExists(opened.hive, opened.path)) {
        if (!(parent.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        // Inside the change the path is walked again from the parent, and subKey adds only the
        // names still missing. If every name already exists by then, created stays false and the
        // disposition says REG_OPENED_EXISTING_KEY.
        LONG rc = reg::changeHive(opened.hive, [&](Key& root, bool& changed) {
            Key* k = root.find(parent.path);
            // If the parent key itself is gone, nothing is created.
            if (!k) return ERROR_KEY_DELETED;
            for (size_t i = parent.path.size(); i < opened.path.size(); ++i) {
                bool fresh = false;
                k = &k->subKey(opened.path[i], &fresh);
                created = created || fresh;
            }
            // changed tells changeHive whether the tree was altered.
            changed = created;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS) return rc;
    }
    // Checked for new and existing keys alike, after any creation.
    if ((access & kWriteAccess) && !reg::hiveWritable(opened.hive)) return ERROR_ACCESS_DENIED;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = addHandle(std::move(opened));
    return ERROR_SUCCESS;
}

// Closing a root constant is accepted and does nothing. Closing a handle a second time gives
// ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    std::lock_guard lock(gHandlesMutex);
    return gHandles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A null name reads the default value, stored under the empty name. The result is set inside the
// read callback and returned after it.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, unsigned char* data,
                      DWORD* size) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LONG rc = ERROR_SUCCESS;
    reg::readHive(open.hive, [&](const Key& root) {
        const Key* k = root.find(open.path);
        const Value* v = k ? k->findValue(name ? name : "") : nullptr;
        // The key existed when the handle was opened, so a missing key means it was deleted since.
        rc = !k ? ERROR_KEY_DELETED : !v ? ERROR_FILE_NOT_FOUND : copyData(*v, type, data, size);
    });
    return rc;
}

// All checks run before the hive is touched. REG_DWORD must be exactly 4 bytes; other types take
// any size.
LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const unsigned char* data,
                    DWORD size) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!data && size > 0) return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
    // Null data with size 0 stores an empty value.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    // Data "ab\0cd" with size 5 stores "ab". "ab" with size 2, no NUL given, also stores "ab".
    if (type == REG_SZ) bytes.resize(std::strlen(bytes.c_str()));  // up to the first NUL
    return reg::changeHive(open.hive, [&](Key& root, bool& changed) {
        Key* k = root.find(open.path);
        if (!k) return ERROR_KEY_DELETED;
        k->setValue(name ? name : "", type, std::move(bytes));
        // Counts as a change even when the same data is stored again.
        changed = true;
        return ERROR_SUCCESS;
    });
}

// changed is true only when a value was removed. A missing value gives ERROR_FILE_NOT_FOUND and
// leaves the hive as it was.
LONG RegDeleteValueA(HKEY key, const char* name) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return reg::changeHive(open.hive, [&](Key& root, bool& changed) {
        Key* k = root.find(open.path);
        if (!k) return ERROR_KEY_DELETED;
        changed = k->removeValue(name ? name : "");
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// A sub-key that names nothing (null, empty or only separators) would point at the handle's own
// key, so it is refused. Either KEY_SET_VALUE or KEY_CREATE_SUB_KEY is enough to delete.
LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path = joinPath(open, subKey);
    if (path.size() == open.path.size()) return ERROR_INVALID_PARAMETER;
    if (!(open.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) return ERROR_ACCESS_DENIED;
    return reg::changeHive(open.hive, [&](Key& root, bool& changed) {
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        Key* parent = root.find(parentPath);
        Key* target = parent ? parent->findSubKey(path.back()) : nullptr;
        // Tells a missing target apart from a handle whose own key is gone.
        if (!target) return root.find(open.path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        // A key with sub-keys is refused, so trees must be deleted from the leaves up; values do
        // not block deletion.
        if (!target->subKeys.empty()) return ERROR_ACCESS_DENIED;
        changed = parent->removeSubKey(path.back());
        return ERROR_SUCCESS;
    });
}

// subKey inserts in compareNames order, so indexes walk the sub-keys in that sorted order.
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* klass,
                   DWORD* klassSize, void*) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    LONG rc = ERROR_SUCCESS;
    reg::readHive(open.hive, [&](const Key& root) {
        const Key* k = root.find(open.path);
        if (!k)
            rc = ERROR_KEY_DELETED;
        else if (index >= k->subKeys.size())
            rc = ERROR_NO_MORE_ITEMS;
        else
            rc = copyName(k->subKeys[index].name, name, nameSize);
    });
    if (rc == ERROR_SUCCESS) {
        // No class names are kept, so the class is reported as an empty text of size 0.
        if (klass && klassSize && *klassSize > 0) klass[0] = 0;
        if (klassSize) *klassSize = 0;
    }
    return rc;
}

// Values are indexed in the order they were first set. The name is copied first, so when the data
// then gets ERROR_MORE_DATA, the name buffer has already been filled.
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type,
                   unsigned char* data, DWORD* dataSize) {
    OpenKey open;
    if (!resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    LONG rc = ERROR_SUCCESS;
    reg::readHive(open.hive, [&](const Key& root) {
        const Key* k = root.find(open.path);
        if (!k) {
            rc = ERROR_KEY_DELETED;
        } else if (index >= k->values.size()) {
            rc = ERROR_NO_MORE_ITEMS;
        } else {
            const Value& v = k->values[index];
            rc = copyName(v.name, name, nameSize);
            if (rc == ERROR_SUCCESS) rc = copyData(v, type, data, dataSize);
        }
    });
    return rc;
}

namespace registry {
namespace {

// Reads one value of a key without the buffer rules.
std::optional<Value> readValue(HKEY root, const std::string& subKey, const std::string& name) {
    // Opens with KEY_READ and copies the whole Value straight from the hive, so no buffer sizing
    // is involved. A missing key or value gives an empty optional.
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    OpenKey open;
    std::optional<Value> result;
    if (resolve(key, open)) {
        reg::readHive(open.hive, [&](const Key& r) {
            const Key* k = r.find(open.path);
            if (const Value* v = k ? k->findValue(name) : nullptr) result = *v;
        });
    }
    RegCloseKey(key);
    return result;
}

bool writeValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type,
                const unsigned char* data, DWORD size) {
    // Creating the key and setting the value are two separate hive changes, so the key can remain
    // created when the value fails.
    HKEY key;
    if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    LONG rc = RegSetValueExA(key, name.c_str(), 0, type, data, size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> readString(HKEY root, const std::string& subKey,
                                      const std::string& name) {
    std::optional<Value> v = readValue(root, subKey, name);
    // A value of another type reads as absent. The text comes back without a NUL, since it is
    // stored without one.
    if (!v || v->type != REG_SZ) return {};
    return v->data;
}

std::optional<DWORD> readDword(HKEY root, const std::string& subKey, const std::string& name) {
    std::optional<Value> v = readValue(root, subKey, name);
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return {};
    DWORD d = 0;
    // Little-endian bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i) d = d * 256 + static_cast<unsigned char>(v->data[i]);
    return d;
}

bool writeString(HKEY root, const std::string& subKey, const std::string& name,
                 const std::string& value) {
    // Written with its terminating NUL, as every program of the system does.
    return writeValue(root, subKey, name, REG_SZ,
                      reinterpret_cast<const unsigned char*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
}

bool writeDword(HKEY root, const std::string& subKey, const std::string& name, DWORD value) {
    const std::string bytes = dwordBytes(value);
    return writeValue(root, subKey, name, REG_DWORD,
                      reinterpret_cast<const unsigned char*>(bytes.data()), 4);
}

// Low byte first: 0x12345678 gives 78 56 34 12, the order readDword and the hive parser expect.
std::string dwordBytes(DWORD value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

LONG writeValues(HKEY root, const std::string& subKey, const std::vector<NamedValue>& values) {
    // Every REG_DWORD size is checked before the key is created, so one bad entry changes nothing
    // at all.
    for (const NamedValue& v : values)
        if (v.type == REG_DWORD && v.data.size() != 4) return ERROR_INVALID_PARAMETER;
    HKEY key;
    if (LONG rc =
            RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        rc != ERROR_SUCCESS)
        return rc;
    OpenKey open;
    // Stays ERROR_INVALID_HANDLE only if the handle just created cannot be resolved.
    LONG rc = ERROR_INVALID_HANDLE;
    if (resolve(key, open)) {
        rc = reg::changeHive(open.hive, [&](Key& r, bool& changed) {
            Key* k = r.find(open.path);
            if (!k) return ERROR_KEY_DELETED;
            for (const NamedValue& v : values) {
                // A text is kept up to its first NUL, as RegSetValueExA keeps it.
                std::string data = v.data;
                if (v.type == REG_SZ) data.resize(std::strlen(data.c_str()));
                k->setValue(v.name, v.type, std::move(data));
            }
            // With an empty list the key is still created, but nothing further is marked changed.
            changed = !values.empty();
            return ERROR_SUCCESS;
        });
    }
    RegCloseKey(key);
    return rc;
}

bool deleteValue(HKEY root, const std::string& subKey, const std::string& name) {
    HKEY key;
    // Opened with only KEY_SET_VALUE. A missing key or value both give false.
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    LONG rc = RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace registry
}  // namespace platform
