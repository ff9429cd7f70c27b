// What an install may change, taken whole, so that a test can tell whether
// an update left the program folder old or new.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>

#include "platform/core/registry.h"

namespace testsnapshot {

// Every entry below the folder but the Temp folder and the update manager
// program placed there: files by their bytes, folders and links by kind. The
// recorded version ("Update") comes first.
using Snapshot = std::map<QString, QByteArray>;

inline Snapshot snapshot(const QString& folder) {
    Snapshot s;
    const auto v = platform::registry::readString(platform::HKEY_CURRENT_USER,
                                                  "Software\\Pelorin20\\Outlook", "Update");
    s[" Update"] = v ? QByteArray::fromStdString(*v) : QByteArray("<none>");
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative == "Temp" || relative.startsWith("Temp/") || relative == "PLOUpdateManager")
            continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            s[relative] = "<link>";
        } else if (info.isDir()) {
            s[relative] = "<folder>";
        } else {
            QFile f(path);
            s[relative] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
    }
    return s;
}

inline QString describe(const Snapshot& s) {
    QStringList lines;
    for (const auto& [name, bytes] : s)
        lines << name + " = " +
                     (bytes.size() < 40 ? QString::fromLatin1(bytes)
                                        : QString("%1 bytes").arg(bytes.size()));
    return lines.join("\n");
}

}  // namespace testsnapshot
