// A private desktop for tests of where windows go: an Xvfb screen of a given
// size, a window manager that frames windows and keeps them off the panels
// (openbox), and a panel with a system tray at the bottom edge (trayer).
// Everything is started on construction and stopped (by process id) when the
// object goes. Programs started with environment() show their windows there.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace testsupport {

class DesktopSession {
public:
    explicit DesktopSession(QSize screen);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the desktop runs; else why not (a tool missing: the test skips).
    const QString& problem() const { return problem_; }
    QString display() const { return QStringLiteral(":%1").arg(number_); }
    // The screen less the panel, as the window manager announces it.
    QRect workArea() const { return workArea_; }
    // The system environment with this display and Qt's X11 platform.
    QProcessEnvironment environment() const;
    // Runs an X tool (xwininfo, xprop, xdotool, import) on this display and
    // returns its standard output (empty when it failed or took over 10 s).
    QByteArray runTool(const QString& program, const QStringList& arguments) const;

    // What a probe run printed: the test program run again on this display
    // with `variable` set, showing its windows and printing one line each.
    struct ProbeRun {
        bool finished = false;
        int exitCode = -1;
        QString out, errors;
    };
    ProbeRun runProbe(const char* variable, int timeoutMs) const;

private:
    bool startServer(QSize screen);
    bool startProcess(const QString& program, const QStringList& arguments);
    void stopLast();  // the process started last
    QString rootProperty(const QString& name) const;

    int number_ = 0;
    QRect workArea_;
    QString problem_;
    std::vector<std::unique_ptr<QProcess>> processes_;  // stopped last first
};

}  // namespace testsupport
