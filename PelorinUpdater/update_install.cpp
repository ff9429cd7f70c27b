#include "PelorinUpdater/update_install.h"
#include "platform/core/file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <optional>
#include <set>

#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace update_install {

namespace {

const QString kStagedSuffix = QStringLiteral(".pelorin-new");
const QString kBackupSuffix = QStringLiteral(".pelorin-old");
const QString kTempSuffix = QStringLiteral(".tmp");

const QByteArray kJournalHeader = "PELORIN-INSTALL";
const QByteArray kStaging = "staging";  // copies being made; nothing replaced yet
const QByteArray kReady = "ready";      // every copy flushed: carry the install through
const QByteArray kUndo = "undo";        // a replacement failed: put the old files back

struct Entry {
    QString target;  // below the program folder
    bool hadOld = false;
};

struct Journal {
    QByteArray state;
    QString version;
    std::vector<Entry> entries;
};

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool lexists(const QString& path) {
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

void removeName(const QString& path) {
    ::unlink(native(path).constData());
}

bool renameOver(const QString& from, const QString& to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

mode_t modeOf(QFile::Permissions p) {
    mode_t m = 0;
    if (p & QFile::ReadOwner) m |= S_IRUSR;
    if (p & QFile::WriteOwner) m |= S_IWUSR;
    if (p & QFile::ExeOwner) m |= S_IXUSR;
    if (p & QFile::ReadGroup) m |= S_IRGRP;
    if (p & QFile::WriteGroup) m |= S_IWGRP;
    if (p & QFile::ExeGroup) m |= S_IXGRP;
    if (p & QFile::ReadOther) m |= S_IROTH;
    if (p & QFile::WriteOther) m |= S_IWOTH;
    if (p & QFile::ExeOther) m |= S_IXOTH;
    return m;
}

// Creates `path` (never through a link left at that name) with the bytes
// that `fill` writes, the mode, and flushed to disk.
template <class Fill>
bool createFlushed(const QString& path, mode_t mode, Fill fill) {
    removeName(path);
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = fill(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) removeName(path);
    return ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes, mode_t mode) {
    return createFlushed(path, mode, [&](int fd) {
        return platform::WriteAll(fd, bytes.constData(), size_t(bytes.size()));
    });
}

bool copyFile(const QString& source, const QString& path, mode_t mode) {
    const int in = ::open(native(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const bool ok = createFlushed(path, mode, [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            if (!platform::WriteAll(fd, buffer, size_t(n))) return false;
        }
    });
    ::close(in);
    return ok;
}

// A second name for the installed file, so that it can be put back: a hard
// link, or a flushed copy where the file system has none. Never for a folder.
bool keepOld(const QString& target, const QString& backup) {
    struct stat st;
    if (::lstat(native(target).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    removeName(backup);
    if (::linkat(AT_FDCWD, native(target).constData(), AT_FDCWD, native(backup).constData(), 0) ==
        0)
        return true;
    return S_ISREG(st.st_mode) && copyFile(target, backup, st.st_mode & 07777);
}

QString absolute(const QString& programFolder, const QString& relative) {
    return programFolder + u'/' + relative;
}

// True when no folder between the program folder and the target is a
// symbolic link (or something else that is not a folder).
bool staysInside(const QString& programFolder, const QString& relative) {
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    QString path = programFolder;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts[i];
        struct stat st;
        if (::lstat(native(path).constData(), &st) != 0) return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

QString journalPath(const QString& programFolder) {
    return absolute(programFolder, kJournalName);
}

QByteArray encode(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

QString decode(const QByteArray& text) {
    return QUrl::fromPercentEncoding(text);
}

bool writeJournal(const QString& programFolder, const Journal& journal) {
    QByteArray text = kJournalHeader + '\n';
    text += "state " + journal.state + '\n';
    text += "version " + encode(journal.version) + '\n';
    for (const Entry& e : journal.entries)
        text += QByteArray("file ") + (e.hadOld ? '1' : '0') + ' ' + encode(e.target) + '\n';
    text += "end\n";
    const QString path = journalPath(programFolder);
    const QString temp = path + kTempSuffix;
    return writeBytes(temp, text, 0600) && renameOver(temp, path) && syncFolder(programFolder);
}

// The journal, or nothing when there is none; `damaged` is set for one that
// cannot be read as a whole.
std::optional<Journal> readJournal(const QString& programFolder, bool& damaged) {
    damaged = false;
    QFile f(journalPath(programFolder));
    if (!f.exists()) return std::nullopt;
    damaged = true;
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.read(1 << 20).split('\n');
    if (lines.size() < 4 || lines[0] != kJournalHeader) return std::nullopt;
    Journal journal;
    bool ended = false;
    for (int i = 1; i < lines.size() && !ended; ++i) {
        const QByteArray& line = lines[i];
        if (line == "end") {
            ended = true;
        } else if (line.startsWith("state ")) {
            journal.state = line.mid(6);
        } else if (line.startsWith("version ")) {
            journal.version = decode(line.mid(8));
        } else if (line.startsWith("file ") && line.size() > 7 && line[6] == ' ') {
            Entry e{decode(line.mid(7)), line[5] == '1'};
            if (e.target.isEmpty() || e.target.startsWith(u'/') ||
                e.target.split(u'/').contains(QStringLiteral("..")))
                return std::nullopt;
            journal.entries.push_back(e);
        } else {
            return std::nullopt;
        }
    }
    if (!ended || (journal.state != kStaging && journal.state != kReady && journal.state != kUndo))
        return std::nullopt;
    damaged = false;
    return journal;
}

std::set<QString> foldersOf(const QString& programFolder, const Journal& journal) {
    std::set<QString> folders{programFolder};
    for (const Entry& e : journal.entries)
        folders.insert(QFileInfo(absolute(programFolder, e.target)).absolutePath());
    return folders;
}

void syncFolders(const QString& programFolder, const Journal& journal) {
    for (const QString& folder : foldersOf(programFolder, journal)) syncFolder(folder);
}

void removeJournal(const QString& programFolder) {
    removeName(journalPath(programFolder));
    removeName(journalPath(programFolder) + kTempSuffix);
    syncFolder(programFolder);
}

// Staging was cut short: the targets were never touched; only the copies go.
void dropStaging(const QString& programFolder, const Journal& journal) {
    for (const Entry& e : journal.entries) {
        const QString target = absolute(programFolder, e.target);
        removeName(target + kStagedSuffix);
        removeName(target + kBackupSuffix);
    }
    syncFolders(programFolder, journal);
    removeJournal(programFolder);
}

// Puts every old file back and removes the new ones; returns false.
bool undo(const QString& programFolder, Journal journal) {
    if (journal.state != kUndo) {
        journal.state = kUndo;
        writeJournal(programFolder, journal);
    }
    for (const Entry& e : journal.entries) {
        const QString target = absolute(programFolder, e.target);
        const QString staged = target + kStagedSuffix;
        const QString backup = target + kBackupSuffix;
        if (lexists(backup)) {
            // Still the same file as the target when it was never replaced.
            renameOver(backup, target);
            removeName(backup);
        } else if (!e.hadOld && !lexists(staged)) {
            removeName(target);  // new to this install, and already renamed in
        }
        removeName(staged);
    }
    syncFolders(programFolder, journal);
    removeJournal(programFolder);
    return false;
}

// Renames the copies that are still waiting, records the version and ends
// the journal; undoes everything when a rename fails.
bool carryThrough(const QString& programFolder, const Journal& journal) {
    for (const Entry& e : journal.entries) {
        const QString target = absolute(programFolder, e.target);
        const QString staged = target + kStagedSuffix;
        if (lexists(staged) && !renameOver(staged, target)) return undo(programFolder, journal);
    }
    syncFolders(programFolder, journal);
    // Without the version the journal stays, so the next start records it.
    if (!RecordListVersion(journal.version)) return true;
    // The old files' second names go while the journal still names them.
    for (const Entry& e : journal.entries)
        removeName(absolute(programFolder, e.target) + kBackupSuffix);
    syncFolders(programFolder, journal);
    removeJournal(programFolder);
    return true;
}

}  // namespace

bool RecordListVersion(const QString& version) {
    return platform::registry::writeString(platform::HKEY_CURRENT_USER,
                                           "Software\\Pelorin20\\Outlook", "Update",
                                           platform::codepage::utf8ToCp949(version.toStdString()));
}

void RecoverInterruptedInstall(const QString& programFolder) {
    bool damaged = false;
    const std::optional<Journal> journal = readJournal(programFolder, damaged);
    if (!journal) {
        // A journal that cannot be read was never one this program wrote
        // whole (it is replaced by rename); a left temporary one is unused.
        if (damaged) removeName(journalPath(programFolder));
        removeName(journalPath(programFolder) + kTempSuffix);
        return;
    }
    if (journal->state == kStaging)
        dropStaging(programFolder, *journal);
    else if (journal->state == kReady)
        carryThrough(programFolder, *journal);
    else
        undo(programFolder, *journal);
}

bool Install(const QString& programFolder, const std::vector<NewFile>& files,
             const QByteArray& localList, const QString& version) {
    RecoverInterruptedInstall(programFolder);
    Journal journal{kStaging, version, {}};
    for (const NewFile& file : files) {
        if (!staysInside(programFolder, file.target)) return false;
        journal.entries.push_back({file.target, lexists(absolute(programFolder, file.target))});
    }
    journal.entries.push_back({kLocalListName, lexists(absolute(programFolder, kLocalListName))});
    if (!writeJournal(programFolder, journal)) {
        removeJournal(programFolder);
        return false;
    }

    bool ok = true;
    for (size_t i = 0; ok && i < journal.entries.size(); ++i) {
        const Entry& e = journal.entries[i];
        const QString target = absolute(programFolder, e.target);
        const QString staged = target + kStagedSuffix;
        if (i < files.size()) {
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) &&
                 staysInside(programFolder, e.target) &&
                 copyFile(files[i].source, staged, modeOf(files[i].permissions));
        } else {
            ok = writeBytes(staged, localList, 0644);
        }
        if (ok && e.hadOld) ok = keepOld(target, target + kBackupSuffix);
    }
    if (!ok) {
        dropStaging(programFolder, journal);
        return false;
    }
    syncFolders(programFolder, journal);

    journal.state = kReady;
    if (!writeJournal(programFolder, journal)) {
        // The journal on disk may still say "staging"; either way nothing was replaced.
        dropStaging(programFolder, journal);
        return false;
    }
    return carryThrough(programFolder, journal);
}

}  // namespace update_install
