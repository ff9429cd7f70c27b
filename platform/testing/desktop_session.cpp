/*
 * Starts a private X display for tests: an Xvfb server, then openbox, then a trayer panel, each a
 * QProcess kept in processes_ in start order and stopped in reverse by the destructor. The first
 * failing step writes a message to problem_ and ends the constructor. environment() points child
 * processes at this display, rootProperty reads the root window through xprop, and runProbe reruns
 * the test executable itself there.
 */
#include "platform/testing/desktop_session.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <functional>

namespace testsupport {

namespace {

constexpr int kStartMs = 10000;

// Polls every 50 ms and asks once more after the deadline, so a condition met right at expiry
// still counts.
bool waitFor(const std::function<bool()>& ready, int ms = kStartMs) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (ready()) return true;
        QThread::msleep(50);
    }
    return ready();
}

}  // namespace

DesktopSession::DesktopSession(QSize screen) {
    // Every tool must be on the PATH before anything starts; the first missing one is named and
    // nothing is left running.
    for (const char* tool : {"Xvfb", "openbox", "trayer", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            problem_ = QStringLiteral("%1 is not installed (scripts/install-deps)")
                           .arg(QString::fromLatin1(tool));
            return;
        }
    if (!startServer(screen)) return;
    // The window manager once the server answers; started again should it
    // have given up on a server that was not ready yet.
    bool managed = false;
    for (int attempt = 0; attempt < 4 && !managed; ++attempt) {
        // The failed openbox is last in processes_, so only it is stopped and the server stays.
        if (attempt > 0) stopLast();
        if (!startProcess(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")})) break;
        QProcess* manager = processes_.back().get();
        managed = waitFor(
            [&] {
                // A manager that exited ends the wait early, and the next statement counts that as
                // not managed.
                return manager->state() != QProcess::Running ||
                       rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK"))
                           .contains(QStringLiteral("window id"));
            },
            5000);
        managed = managed && manager->state() == QProcess::Running;
    }
    if (!managed) {
        problem_ = QStringLiteral("the window manager did not start");
        return;
    }
    // Ready when the window manager has taken the panel off the work area. A
    // panel mapped while the window manager is still starting is sometimes
    // left unmanaged (its edge is then not reserved): it is started again.
    static const QRegularExpression numbers(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const auto reserved = [&] {
        const auto m = numbers.match(rootProperty(QStringLiteral("_NET_WORKAREA")));
        if (!m.hasMatch()) return false;
        // The work area is kept even when the check fails.
        workArea_ = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                          m.captured(4).toInt());
        // A 1080-high screen with a 1048-high work area counts as reserved; equal heights mean the
        // panel's edge is not yet reserved.
        return workArea_.height() < screen.height();
    };
    bool ready = false;
    for (int attempt = 0; attempt < 4 && !ready; ++attempt) {
        if (attempt > 0) stopLast();
        if (!startProcess(
                QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                 QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                 QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                 QStringLiteral("true"), QStringLiteral("--SetPartialStrut"),
                 QStringLiteral("true")})) {
            // A trayer that cannot start at all is not retried.
            problem_ = QStringLiteral("the tray did not start");
            return;
        }
        ready = waitFor(reserved, 3000);
    }
    if (!ready) problem_ = QStringLiteral("the panel did not reserve its edge");
}

DesktopSession::~DesktopSession() {
    while (!processes_.empty()) stopLast();
}

void DesktopSession::stopLast() {
    QProcess& process = *processes_.back();
    process.terminate();
    // Five seconds after terminate, the process is killed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    processes_.pop_back();
}

QProcessEnvironment DesktopSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without a Wayland display, Qt children connect to this X server rather than to the host
    // session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool DesktopSession::startServer(QSize screen) {
    // A display number nobody uses; another test may take it first, so a few are tried.
    int candidate = 200 + int(::getpid() % 400);
    for (int attempt = 0; attempt < 20; ++attempt, ++candidate) {
        // A lock file means another server holds that number.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(candidate))) continue;
        number_ = candidate;
        if (!startProcess(QStringLiteral("Xvfb"),
                          {display(), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")}))
            continue;
        QProcess* server = processes_.back().get();
        const bool up = waitFor([&] {
            // xprop's errors go to standard error, which runTool does not return, so any output
            // shows xprop reached the server; a server that exits ends the wait.
            return server->state() != QProcess::Running ||
                   (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number_)) &&
                    !rootProperty(QStringLiteral("_NET_WORKAREA")).isEmpty());
        });
        if (up && server->state() == QProcess::Running) return true;
        // Dropping the QProcess ends a server that never came up before the next number is tried.
        processes_.pop_back();
    }
    problem_ = QStringLiteral("no display could be started");
    return false;
}

bool DesktopSession::startProcess(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Output is discarded so the children never block on a full pipe.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(kStartMs)) return false;
    processes_.push_back(std::move(process));
    return true;
}

QByteArray DesktopSession::runTool(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // A tool that hangs is killed and yields empty output, like a failed one.
    if (!tool.waitForFinished(kStartMs)) {
        tool.kill();
        tool.waitForFinished(kStartMs);
        return {};
    }
    return tool.readAllStandardOutput();
}

DesktopSession::ProbeRun DesktopSession::runProbe(const char* variable, int timeoutMs) const {
    QProcess child;
    QProcessEnvironment env = environment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Runs this same executable again, without arguments, on this display with `variable` set to
    // 1.
    child.start(QCoreApplication::applicationFilePath(), {});
    ProbeRun run;
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(kStartMs);
    }
    // Exit code and output are read even after a kill; finished is false then.
    run.exitCode = child.exitCode();
    run.out = QString::fromUtf8(child.readAllStandardOutput());
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

QString DesktopSession::rootProperty(const QString& name) const {
    // Empty when xprop failed or timed out.
    return QString::fromLocal8Bit(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), name}));
}

}  // namespace testsupport
