// Putting downloaded update files in place as one step, as far as the file
// system allows: after a failure or a kill at any moment the program folder
// holds either every new file with the new local list "update.dat" and the
// new list version ("Update" in the registry), or the old ones throughout.
//
// How: every new file is copied beside its target ("<target>.pelorin-new")
// and flushed, every existing target gets a second name ("<target>.pelorin-old",
// a hard link, else a flushed copy), and a journal "update.dat.journal" in
// the program folder names them all. Writing the journal in its "ready" state
// is the moment the install happens: the new files are then renamed over
// their targets, the version is recorded, and the journal is removed. A
// rename that fails turns the journal to "undo" and puts the old files back.
//
// The next start of the updater or the update manager finishes what a kill
// left (RecoverInterruptedInstall): a "ready" journal is carried through, an
// "undo" one undone, and a journal still being prepared has its copies
// removed. A folder on the way to a target that is a symbolic link is never
// followed: such an install is refused.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

namespace update_install {

// Name of the journal in the program folder.
inline const QString kJournalName = QStringLiteral("update.dat.journal");
// Name of the local list in the program folder.
inline const QString kLocalListName = QStringLiteral("update.dat");

struct NewFile {
    QString source;  // the downloaded file
    QString target;  // below the program folder, "/" separators
    QFile::Permissions permissions;
};

// Installs the files and the local list `localList`, and records `version`
// as the installed list version. False when the install did not happen: the
// program folder and the version are then as they were.
bool Install(const QString& programFolder, const std::vector<NewFile>& files,
             const QByteArray& localList, const QString& version);

// Finishes or undoes an install that a kill interrupted; does nothing when
// none was interrupted.
void RecoverInterruptedInstall(const QString& programFolder);

// Writes HKCU "Software\Pelorin20\Outlook" "Update" := version.
bool RecordListVersion(const QString& version);

}  // namespace update_install
