// Saves that failed, told to the user: which file (or the registry) and why.
//
// A user's action that writes several things at once (a settings page's
// "확인", the quit) opens a SaveFailureBox for its saves: every save that
// fails while it lives is listed, and its end shows them all in one box, one
// paragraph each. A save failing outside one (the hit counters written in the
// background) shows a box of its own, once until a save of the same thing
// succeeds, since a disk that stays full would otherwise put up a box after
// every batch of verdicts. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace pelorin {

// Why a save failed, in the user's words: a full disk (or quota), a write
// that is refused (permission, a read-only file system), or else the
// system's own text for the error (errno); "" for 0.
QString SaveFailureCause(int error);

// The line of a failed file save: the path immediately followed by the
// list stores' message, then the cause.
QString FileSaveFailureText(const QString& path, int error);
// The line of a failed registry save; `result` is the registry's error
// (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_WRITE_FAULT).
QString RegistrySaveFailureText(int32_t result);

class SaveFailureBox {
public:
    // A box opened while another is open adds its lines to the outer one.
    SaveFailureBox();
    // Shows the failures listed, if any, in one box.
    ~SaveFailureBox();
    SaveFailureBox(const SaveFailureBox&) = delete;
    SaveFailureBox& operator=(const SaveFailureBox&) = delete;

    // Lists `line` (once) in the box open now; false when none is.
    static bool List(const QString& line);

private:
    SaveFailureBox* outer_;
    QStringList lines_;
};

// A file's save failed with the system error `error`, or succeeded.
void TellFileSaveFailed(const QString& path, int error);
void NoteFileSaved(const QString& path);
// The settings could not be written to the registry, or were written.
void TellRegistrySaveFailed(int32_t result);
void NoteRegistrySaved();

}  // namespace pelorin
