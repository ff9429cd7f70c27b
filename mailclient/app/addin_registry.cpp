/*
 * Reads each add-in's registration from the sub-keys of HKCU kAddInsKey and answers two questions
 * about it: whether it loads at start-up, and what name to show. Registry texts are converted from
 * the system code page before they become QStrings, and an absent value becomes an empty string.
 */
#include "mailclient/app/addin_registry.h"

#include "mailclient/app/addin_interface.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <QDir>
#include <optional>
#include <string>

namespace mailclient::app {

namespace {

using namespace platform;

// Registry texts are in the system code page.
QString fromRegistry(const std::optional<std::string>& text) {
    if (!text) return {};
    return QString::fromStdString(codepage::cp949ToUtf8(*text));
}

std::vector<std::string> subKeys(const char* key) {
    std::vector<std::string> names;
    HKEY handle = 0;
    // A missing or unreadable Addins key means no add-ins rather than an error.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        // On success, size is set to the name's length without its terminating null, which is
        // exactly what emplace_back copies.
        LONG rc = RegEnumKeyExA(handle, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // ERROR_MORE_DATA means a name longer than the 256-byte buffer: that key is skipped and
        // enumeration goes on with the next index. Any other error ends the enumeration.
        if (rc == ERROR_SUCCESS)
            names.emplace_back(name, size);
        else if (rc != ERROR_MORE_DATA)
            break;
    }
    RegCloseKey(handle);
    return names;
}

}  // namespace

bool AddInRegistration::loadsAtStartup() const {
    const unsigned wanted = addin::kLoadConnected | addin::kLoadAtStartup;
    // Example: LoadBehavior 3 gives 3 & 3 == 3, so it loads. A value of 2 or 1 gives false, and so
    // does a missing value.
    return hasLoadBehavior && (loadBehavior & wanted) == wanted;
}

QString AddInRegistration::displayName() const {
    if (!friendlyName.isEmpty()) return friendlyName;
    if (!description.isEmpty()) return description;
    return progId;
}

std::vector<AddInRegistration> readAddInRegistrations() {
    std::vector<AddInRegistration> result;
    for (const std::string& progId : subKeys(addin::kAddInsKey)) {
        const std::string key = std::string(addin::kAddInsKey) + "\\" + progId;
        AddInRegistration r;
        r.progId = QString::fromStdString(codepage::cp949ToUtf8(progId));
        r.libraryPath =
            fromRegistry(registry::readString(HKEY_CURRENT_USER, key, addin::kLibraryPathValue));
        r.description =
            fromRegistry(registry::readString(HKEY_CURRENT_USER, key, addin::kDescriptionValue));
        r.friendlyName =
            fromRegistry(registry::readString(HKEY_CURRENT_USER, key, addin::kFriendlyNameValue));
        if (auto behavior =
                registry::readDword(HKEY_CURRENT_USER, key, addin::kLoadBehaviorValue)) {
            r.hasLoadBehavior = true;
            r.loadBehavior = *behavior;
        }
        result.push_back(std::move(r));
    }
    return result;
}

QString resolveLibraryPath(const QString& stored) {
    // Example: "addins/spam.so" becomes appDir()/addins/spam.so, while an empty path stays empty.
    if (stored.isEmpty() || QDir::isAbsolutePath(stored)) return stored;
    return QDir(QString::fromStdString(platform::paths::appDir().string())).filePath(stored);
}

}  // namespace mailclient::app
