/*
 * Parses the remote update list text into entries, reads and writes the local list of installed
 * names and versions in the system code page, and compares the two lists. ParseUpdateList refuses
 * the whole list at the first bad line rather than skipping that line. CompareLists sets each
 * remote entry's NeedsUpdate flag, which CountNeedingUpdate only counts, so CompareLists must run
 * first. The list CompareLists returns is the one FileVersionText turns into the local file's
 * text.
 */
#include "PelorinUpdater/update_file_list.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "PelorinCommon/safe_save.h"
#include "platform/core/codepage.h"
#include "platform/vb/vb.h"

namespace {

// A path part that stays where it is put: not empty, not "." or "..".
bool isPlainPart(const QString& part) {
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
}

// The folder with "/" separators, or nothing when it would leave the
// program's folder (an absolute path, a ".." part, a drive).
std::optional<QString> safeFolder(const QString& folder) {
    QString f = vb::Trim(folder);
    f.replace(u'\\', u'/');
    if (f.isEmpty()) return QString();
    // Backslashes are already "/" here, so this refuses both "/x" and "\x", and any ":" refuses a
    // drive such as "C:". A blank folder gives an empty string, meaning the program folder itself,
    // not nullopt.
    if (f.startsWith(u'/') || f.contains(u':')) return std::nullopt;
    // Empty parts are dropped, so "a//b/" comes back as "a/b"; each remaining part must be plain.
    QStringList parts = f.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (!isPlainPart(part)) return std::nullopt;
    return parts.join(u'/');
}

bool isSafeName(const QString& name) {
    // A name is neither trimmed nor split: a backslash or colon anywhere refuses it, and it cannot
    // hold "/" because the line was split on it.
    return isPlainPart(name) && !name.contains(u'\\') && !name.contains(u':');
}

// Local-list bytes are decoded through the same code page that FileVersionText writes, so names
// round-trip between the two.
QString fromSystemText(const QByteArray& bytes) {
    return QString::fromStdString(
        platform::codepage::cp949ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

}  // namespace

std::optional<RemoteUpdateList> ParseUpdateList(const QString& text) {
    // Counted in QString characters after decoding, not in bytes.
    if (text.size() > kMaxUpdateListLength) return std::nullopt;
    // Only CR LF separates lines: a list with LF-only endings is a single line and fails the
    // header check.
    const QStringList lines = text.split(vb::vbCrLf);
    if (lines.size() < 2 || lines[0] != QLatin1String("[PELORIN]")) return std::nullopt;
    if (lines[1].size() > kMaxVersionLength) return std::nullopt;
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{64}$"));
    RemoteUpdateList list;
    list.Version = lines[1];
    for (int i = 2; i < lines.size(); ++i) {
        const QString line = lines[i];
        // A blank line is skipped after trimming, but a comment must have "//" in its very first
        // column.
        if (vb::Trim(line).isEmpty() || line.startsWith(QLatin1String("//"))) continue;
        const QStringList parts = line.split(u'/');
        // Fields go by "/" position: "a.exe/1.2/bin/exe/<digest>" gives Name a.exe, Version 1.2,
        // Folder bin and Kind exe. Parts after the fifth are ignored. Because of this split, a
        // nested folder can only be written with "\", which safeFolder turns into "/".
        if (parts.size() < 3) return std::nullopt;
        // Checked before appending, so a 32nd file line refuses the whole list instead of being
        // dropped.
        if (static_cast<int>(list.Files.size()) == kMaxUpdateFiles) return std::nullopt;
        UpdateFileEntry entry;
        entry.Name = parts[0];
        entry.Version = parts[1];
        if (entry.Version.size() > kMaxVersionLength) return std::nullopt;
        const auto folder = safeFolder(parts[2]);
        if (!isSafeName(entry.Name) || !folder) return std::nullopt;
        entry.Folder = *folder;
        if (parts.size() > 3) entry.Kind = parts[3];
        if (parts.size() > 4 && !vb::Trim(parts[4]).isEmpty()) {
            const QString sha = vb::Trim(parts[4]);
            // Either hex case is accepted, and the digest is then stored in lower case.
            if (!digest.match(sha).hasMatch()) return std::nullopt;
            entry.Sha256 = sha.toLower();
        }
        list.Files.push_back(entry);
    }
    return list;
}

std::vector<InstalledFile> LoadFileVersion(const QString& path) {
    std::vector<InstalledFile> files;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return files;
    // Stops after 31 entries, the same cap as the remote list, and leaves any further lines
    // unread.
    while (!f.atEnd() && static_cast<int>(files.size()) < kMaxUpdateFiles) {
        QByteArray raw = f.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
        const QString line = fromSystemText(raw);
        const int slash = line.indexOf(u'/');
        // A line without "/", an empty line included, ends the reading, and no entry after it is
        // read.
        if (slash < 0) break;
        // Only the text between the first and the second "/" is the version: "a.exe/1.2/x" gives
        // name a.exe and version 1.2.
        files.push_back({line.left(slash), line.mid(slash + 1).section(u'/', 0, 0)});
    }
    return files;
}

QByteArray FileVersionText(const std::vector<InstalledFile>& files) {
    QByteArray text;
    for (const InstalledFile& file : files) {
        text += QByteArray::fromStdString(
            platform::codepage::utf8ToCp949((file.Name + u'/' + file.Version).toStdString()));
        text += "\r\n";
    }
    return text;
}

bool SaveFileVersion(const QString& path, const std::vector<InstalledFile>& files) {
    return pelorin::SaveFileWhole(path, FileVersionText(files));
}

std::vector<InstalledFile> CompareLists(RemoteUpdateList& remote,
                                        const std::vector<InstalledFile>& installed) {
    std::vector<InstalledFile> save;
    for (UpdateFileEntry& entry : remote.Files) {
        entry.NeedsUpdate = true;
        const InstalledFile* kept = nullptr;
        for (const InstalledFile& local : installed) {
            if (local.Name != entry.Name) continue;
            // StrComp gives less than 1 when the remote version is equal to the local one or sorts
            // before it, and then the file is kept. Remote "2.0" against local "1.5" gives 1, so
            // that entry stays marked.
            if (vb::StrComp(entry.Version, local.Version, vb::Compare::Binary) < 1) {
                entry.NeedsUpdate = false;
                // The first local line with this name and an equal or newer version wins; earlier
                // lines with the same name and an older version are passed over.
                kept = &local;
                break;
            }
        }
        // A marked file is recorded with its remote version, and a kept file with its local
        // version.
        save.push_back(kept ? *kept : InstalledFile{entry.Name, entry.Version});
    }
    return save;
}

int CountNeedingUpdate(const RemoteUpdateList& remote) {
    int n = 0;
    for (const UpdateFileEntry& entry : remote.Files) n += entry.NeedsUpdate ? 1 : 0;
    return n;
}
