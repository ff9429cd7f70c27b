// The setup-guide walk of MainForm.ShowGuideForm: hands the guide's settings
// to the shared classes' guide, shows its pages in the order they ask for,
// and takes the settings back.
#pragma once

class QObject;

namespace host {

// Runs the guide over the friend list "email.dat"; `main` is the main form.
// Afterwards the spam folders are set up for the chosen layout and the
// user-interface settings (whether the guide shows at start) are written.
void RunSetupGuide(QObject* main);

}  // namespace host
