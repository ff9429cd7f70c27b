// Showing a form modally (VB's Show vbModal) in one place, so that the
// headless rule holds for every dialog.
#pragma once

#include <QDialog>

namespace gui {

// Shows the dialog modally and returns its result (QDialog::Accepted, Rejected
// or what it passed to done()). When nobody can answer (headless.h) the
// dialog is not shown: its title and texts go to the log and
// `headlessResult` is returned. While the program is asked to quit
// (quitPending) the dialog is not shown either and counts as cancelled.
int ShowModal(QDialog* dialog, int headlessResult = QDialog::Rejected);

// Closes every modal window waiting for the user as if cancelled (a dialog is
// rejected, a message box answered with its refusal), so that the work
// waiting on it returns: a program asked to quit then ends instead of waiting
// for someone to answer.
void CloseModalWindows();

}  // namespace gui
