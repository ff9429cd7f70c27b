// Showing a form modally (VB's Show vbModal) in one place, so that the
// headless rule holds for every dialog.
#pragma once

#include <QDialog>

namespace gui {

// Shows the dialog modally and returns its result (QDialog::Accepted, Rejected
// or what it passed to done()). When nobody can answer (headless.h) the
// dialog is not shown: its title and texts go to the log and
// `headlessResult` is returned.
int ShowModal(QDialog* dialog, int headlessResult = QDialog::Rejected);

}  // namespace gui
