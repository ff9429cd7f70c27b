// Files of a program folder and of an update server for the update tests:
// made up, written, and taken whole, so that a test can tell whether an
// update left the program folder old or new.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>
#include <random>

#include "platform/core/registry.h"

namespace testprogram {

inline QByteArray randomBytes(int size, unsigned seed) {
    QByteArray bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Writes the file, making its folders.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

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

}  // namespace testprogram
