/*
 * Builds a throwaway Pelorin home for client tests. The constructor makes a temporary directory,
 * points the platform home and the environment at it, and fills its mail profile. Add-in
 * registrations go into the registry under the add-ins key, and the test add-in's log in the home
 * is read back by log and waitForLogLine. Mail delivery imitates a delivery agent: a file is
 * written under the Inbox's tmp/ and then renamed into new/.
 */
#include "test_home.h"

#include "mailclient/app/addin_interface.h"
#include "mailclient/app/client_options.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/demo/demo_mailbox.h"
#include "mailclient/mapi/profile_location.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace mailclient::app::testing {

// QTemporaryDir replaces the XXXXXX and removes the directory when the home is destroyed.
// PELORIN_MAIL_PROFILE is unset so that a value from the outer environment cannot point the client
// at another profile. Every add-in loaded in this process logs into this home.
TestHome::TestHome(bool demo, const QString& parent)
    : dir_(parent.isEmpty() ? QDir::tempPath() + QLatin1Char('/') +
                                  QCoreApplication::applicationName() + QStringLiteral("-XXXXXX")
                            : parent + QStringLiteral("/home.XXXXXX")) {
    platform::paths::setHome(dir_.path().toStdString());
    qputenv("PELORIN_HOME", dir_.path().toLocal8Bit());
    qunsetenv("PELORIN_MAIL_PROFILE");
    qputenv("MAILCLIENT_TEST_ADDIN_LOG", logPath().toLocal8Bit());
    if (demo)
        demo::ensureDemoMailbox(profilePath().toStdString());
    else
        store::createDefaultProfile(profilePath().toStdString(), store::kDefaultStoreName);
}

void TestHome::registerAddIn(const QString& progId, const QString& library, uint32_t loadBehavior,
                             const QString& description) {
    // Each add-in gets its own subkey named after its ProgId. The strings are stored in CP949, and
    // an empty description falls back to the ProgId.
    const std::string key = std::string(addin::kAddInsKey) + "\\" + progId.toStdString();
    auto cp949 = [](const QString& s) { return platform::codepage::utf8ToCp949(s.toStdString()); };
    platform::registry::writeString(platform::HKEY_CURRENT_USER, key, addin::kLibraryPathValue,
                                    cp949(library));
    platform::registry::writeString(platform::HKEY_CURRENT_USER, key, addin::kDescriptionValue,
                                    cp949(description.isEmpty() ? progId : description));
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, key, addin::kLoadBehaviorValue,
                                   loadBehavior);
}

QStringList TestHome::log() const {
    QFile file(logPath());
    // An empty list when no add-in has written yet; empty lines are dropped.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestHome::useProfileAt(const QString& dir) {
    store::createDefaultProfile(dir.toStdString(), store::kDefaultStoreName);
    platform::registry::writeString(platform::HKEY_CURRENT_USER, mapi::kProfileKey,
                                    mapi::kProfileValue,
                                    platform::codepage::utf8ToCp949(dir.toStdString()));
    // From here on profilePath returns this directory instead of the home's own "mail".
    profile_ = dir;
}

QString TestHome::deliverToInbox(const QString& subject) const {
    const QString tmp = writeToInboxTmp(subject);
    return tmp.isEmpty() ? QString() : moveIntoNew(tmp);
}

QString TestHome::moveIntoNew(const QString& tmpFile) {
    QString target = tmpFile;
    // Only the last "/tmp/" (5 characters) is replaced. For example, ".../Inbox/tmp/x.test"
    // becomes ".../Inbox/new/x.test". An empty result means the rename failed.
    target.replace(target.lastIndexOf(QStringLiteral("/tmp/")), 5, QStringLiteral("/new/"));
    return QFile::rename(tmpFile, target) ? target : QString();
}

QString TestHome::writeToInboxTmp(const QString& subject) const {
    const QString inbox = profilePath() + QStringLiteral("/") +
                          QString::fromUtf8(store::kDefaultStoreName) + QStringLiteral("/") +
                          QString::fromUtf8(store::kInboxName);
    static int counter = 0;
    // The name joins the seconds, the current milliseconds mod 1000000, the process id and a
    // per-process counter, so two calls within the same millisecond still get different names.
    const QString name = QStringLiteral("%1.M%2P%3Q%4.test")
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
                             .arg(::getpid())
                             .arg(++counter);
    const QByteArray bytes =
        "From: Delivery Test <sender@example.net>\nTo: me@pelorin.example\n"
        "Subject: =?UTF-8?B?" +
        subject.toUtf8().toBase64() +
        "?=\nDate: Mon, 02 Nov 2026 10:00:00 +0900\nMIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=UTF-8\n\nDelivered from outside.\n";
    QFile tmp(inbox + QStringLiteral("/tmp/") + name);
    if (!tmp.open(QIODevice::WriteOnly) || tmp.write(bytes) != bytes.size() || !tmp.flush())
        return {};
    tmp.close();
    return tmp.fileName();
}

std::unique_ptr<ClientProgram> startClientWithWindows(const TestHome& home) {
    ClientOptions options;
    options.home = home.path();
    auto program = std::make_unique<ClientProgram>(options, /*windows=*/true);
    QSignalSpy started(program.get(), &ClientProgram::started);
    // Null when start fails or the started signal does not come within 10 s.
    if (!program->start() || !started.wait(10000)) return nullptr;
    return program;
}

int countOf(const QStringList& log, const QString& prefix) {
    int n = 0;
    for (const QString& line : log) n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

bool waitForLogLine(const TestHome& home, const QString& prefix, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The whole log is read again on each pass. qWait runs the event loop for 20 ms in
        // between, so the client keeps working while this waits.
        for (const QString& line : home.log())
            if (line.startsWith(prefix)) return true;
        QTest::qWait(20);
    }
    return false;
}

}  // namespace mailclient::app::testing
