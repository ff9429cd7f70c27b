// pelorin-mailclient: the mail client that hosts the add-ins.
#include "mailclient/app/client_options.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/stop_signals.h"
#include "platform/gui/message_box_service.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return QByteArray(platform) != "offscreen" && QByteArray(platform) != "minimal";
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString error;
    auto options = mailclient::app::parseClientOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "pelorin-mailclient: %s\n%s", error.toLocal8Bit().constData(),
                     mailclient::app::clientUsage().toLocal8Bit().constData());
        return 2;
    }
    if (options->help) {
        std::fputs(mailclient::app::clientUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    bool windows = !options->headless;
    if (!hasDisplay()) {
        // Widgets, timers, tray icons and pop-up menus of the add-ins still
        // work; they live on the offscreen platform.
        if (windows) std::fputs("pelorin-mailclient: 화면이 없어 창 없이 실행합니다\n", stderr);
        windows = false;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelorin-mailclient"));
    // No display name: Qt would append it to every window's title ("펠로린 -
    // 펠로린 메일" on the add-in's windows); the client's own windows name
    // themselves "... - 펠로린 메일".
    // The client ends when its last explorer closes or it is told to,
    // not when an add-in's last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    mailclient::app::ClientProgram program(*options, windows);
    mailclient::app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &mailclient::app::StopSignals::stopRequested, &program,
                     [&program](int) { program.shutdown(); });
    QObject::connect(&program, &mailclient::app::ClientProgram::finished, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!program.start()) {
        // Standard error already has it; a user who started the client from a
        // menu sees it in a box.
        if (windows && !program.startProblem().isEmpty())
            gui::MsgBox(program.startProblem(), gui::vbOKOnly + gui::vbExclamation,
                        QStringLiteral("펠로린 메일"));
        return program.alreadyRunning() ? mailclient::app::ClientProgram::kExitAlreadyRunning : 1;
    }
    return application.exec();
}
