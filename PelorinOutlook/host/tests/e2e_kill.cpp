/*
 * Shared helpers for the kill tests. The parent reruns this test program as a child, passing the
 * home's path in an environment variable. It reads the child's standard output until a
 * confirmation or failure marker appears, then kills the child with SIGKILL. The child prints
 * those markers and flushes them at once.
 */
#include "e2e_kill.h"

#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "e2e_home.h"

namespace e2e {
namespace {

constexpr int kWaitMs = 120000;
const QString kConfirmed = QStringLiteral("confirmed\n");
const QString kFailed = QStringLiteral("failed:");

}  // namespace

QString RunChildUntilKilled(const char* variable, const Home& home) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), home.path());
    child.setProcessEnvironment(environment);
    // The child's standard error goes straight to the parent's, so only standard output is read
    // for the markers.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted()) return QStringLiteral("the child did not start");
    QString said;
    // Output is gathered across polls because a marker may arrive split over reads. The wait also
    // stops if the child exits, so it need not last the whole timeout.
    const bool answered = QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(child.readAllStandardOutput());
            return said.contains(kConfirmed) || said.contains(kFailed) ||
                   child.state() == QProcess::NotRunning;
        },
        kWaitMs);
    if (!said.contains(kConfirmed))
        return (answered ? QStringLiteral("the child said: ")
                         : QStringLiteral("the child said in time only: ")) +
               said;
    // A CrashExit status shows that the SIGKILL ended the child, not a normal exit.
    if (::kill(pid_t(child.processId()), SIGKILL) != 0 || !child.waitForFinished(kWaitMs) ||
        child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the child was not killed");
    return {};
}

void SayConfirmed() {
    std::printf("%s", qPrintable(kConfirmed));
    // The flush is needed because the kill may come right after the print, and buffered output
    // would be lost.
    std::fflush(stdout);
}

int SayFailed(const QString& why) {
    std::printf("%s %s\n", qPrintable(kFailed), qPrintable(why));
    std::fflush(stdout);
    return 1;
}

// Each call rescans from the first entry and skips entries marked deleted.
bool ListHolds(PelorinEmail* list, const QString& email, uint8_t flag) {
    list->MoveFirst();
    while (list->GetNextData())
        if (!list->Filter_Del() && list->Filter_Email() == email && list->Filter_Flag() == flag)
            return true;
    return false;
}

bool ListHoldsRule(PelorinFilter* list, const QString& word) {
    list->MoveFirst();
    while (list->GetNextData())
        if (!list->Filter_Del() && list->Filter_Word() == word) return true;
    return false;
}

}  // namespace e2e
