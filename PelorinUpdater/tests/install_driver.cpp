// The updater window run as a program of its own for the install tests, so
// that it can be killed or have its calls fail: opens UpdateForm on a program
// folder, presses its start button, answers Cancel if the copy fails, prints
// the status line and ends (which removes the Temp folder).
//   updater_install_driver PROGRAM_FOLDER BASE_ADDRESS CA_FILE [--open-only]
// With --open-only the window is only opened and closed, as a user who
// starts the updater and leaves it.
#include <QApplication>
#include <QLabel>
#include <QTextStream>

#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinUpdater/update_form.h"
#include "platform/gui/message_box_service.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    testpeer::TrustTestAuthority trust(args[3]);
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbCancel, QStringLiteral("파일을 복사하는데 실패했습니다."));
    {
        UpdateForm form(args[1], args[2]);
        form.StartProgram = [](const QString&) { return true; };
        if (!args.contains(QStringLiteral("--open-only"))) {
            form.show();
            form.cmdStart_Click();
            QTextStream(stdout) << form.findChild<QLabel*>(QStringLiteral("lbTitle"))->text()
                                << '\n';
        }
    }
    return 0;
}
