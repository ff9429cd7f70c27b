// The add-ins registered for the client in the registry.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace mailclient::app {

struct AddInRegistration {
    QString progId;       // the key's name
    QString libraryPath;  // as stored (may be relative)
    QString description;
    QString friendlyName;
    bool hasLoadBehavior = false;
    uint32_t loadBehavior = 0;

    bool loadsAtStartup() const;
    QString displayName() const;
};

// Every sub-key of HKCU\...\Addins in the order the registry lists them.
std::vector<AddInRegistration> readAddInRegistrations();

// The library's path on disk: absolute as it is, relative to appDir() else.
QString resolveLibraryPath(const QString& stored);

}  // namespace mailclient::app
