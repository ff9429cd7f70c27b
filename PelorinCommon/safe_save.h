// Replacing a data file whole so that a failure leaves the old one: every
// file the add-in writes in one piece (the list files, "folder.lst",
// "warn.dat") is saved through here.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelorin {

// Writes `data` to a new file in the folder of `path`, flushes it to the disk
// and renames it over `path` (then flushes the folder), so that `path` holds
// either its old bytes or all of `data`, also after a full disk or a crash.
// Every step is checked: a short write, a failed flush (fsync) or close keeps
// the old file as it was and removes the new one. A symbolic link at `path`
// is replaced, never followed. The new file takes the old one's permissions.
// Returns false on any failure, and gives its system error (errno: ENOSPC
// for a full disk, EACCES for a refused write, ...) in `error` when asked.
bool SaveFileWhole(const QString& path, const QByteArray& data, int* error = nullptr);

}  // namespace pelorin
