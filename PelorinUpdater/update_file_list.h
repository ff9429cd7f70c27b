// The update file list "update.dat": the remote one that names every file of
// the product with its version, and the local one that records what is
// installed.
//
// Remote, CR LF lines:
//   [PELORIN]
//   <list version>
//   name/version/folder[/kind[/sha256]]    one line per file, at most 31
// Blank lines and lines starting with "//" are skipped. A kind "exe" (any
// case) is started after installing. The SHA-256 digest (64 hex digits) is
// an extra field that lists written before it lack; a file that has one must
// arrive with exactly that digest.
//
// Local: one "name/version" line per installed file, at most 31.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "PelorinCommon/update_info_text.h"

inline constexpr int kMaxUpdateFiles = 31;
// Characters of the largest list taken: 31 lines of a few hundred characters.
inline constexpr int kMaxUpdateListLength = 64 * 1024;

struct UpdateFileEntry {
    QString Name;
    QString Version;
    QString Folder;  // below the program's folder; "" = the folder itself
    QString Kind;
    QString Sha256;  // lower-case hex, "" when the list gives none
    bool NeedsUpdate = false;
};

struct RemoteUpdateList {
    QString Version;
    std::vector<UpdateFileEntry> Files;
};

struct InstalledFile {
    QString Name;
    QString Version;
};

// The remote list, or nothing when it is not one: a first line other than
// "[PELORIN]", a file line of fewer than three parts, more than 31 files, a
// name or folder that would leave the program's folder, a malformed digest,
// a list or file version longer than kMaxVersionLength, a text longer than
// kMaxUpdateListLength.
std::optional<RemoteUpdateList> ParseUpdateList(const QString& text);

// The local list; a missing file gives an empty list, reading stops at the
// first line without "/" and after 31 entries.
std::vector<InstalledFile> LoadFileVersion(const QString& path);
// The local list's text: one "name/version" CR LF line per file, in the
// system code page.
QByteArray FileVersionText(const std::vector<InstalledFile>& files);
// Writes the local list whole or not at all.
bool SaveFileVersion(const QString& path, const std::vector<InstalledFile>& files);

// Marks every remote file that is not installed or whose version is newer
// (binary text comparison) than the installed one, and returns the list to
// record once they are installed: every remote file in remote order, with
// the installed version where it is kept. Installed files the remote list
// no longer names are dropped.
std::vector<InstalledFile> CompareLists(RemoteUpdateList& remote,
                                        const std::vector<InstalledFile>& installed);

int CountNeedingUpdate(const RemoteUpdateList& remote);
