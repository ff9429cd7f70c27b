/*
 * Builds the throwaway home each end-to-end test runs in, plus the helpers that drive the
 * mail-client program from outside. The Home constructor points the platform paths and
 * PELORIN_HOME at a fresh directory made from an XXXXXX template, creates the default mail
 * profile, registers the add-in, and writes the address lists and filter rules the add-in reads.
 * Tests then start the client as a child QProcess on the same home, deliver mail into the Inbox
 * through a Python script, and poll either where each Message-ID lies on disk or how many rows the
 * profile database marks. Peak memory is read from the child's /proc status.
 */
#include "e2e_home.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "mailclient/app/addin_interface.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

namespace e2e {
namespace {

// Returns an empty array when the file can't be opened, so a missing file and an empty one look
// the same.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a query that yields one integer, read-only. It gives -1 when the database can't be opened,
// the statement fails or it returns no row, so a caller polling for a count never matches while
// the database is absent.
int queryCount(const QString& database, const char* sql) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        // Waits up to 5 s for the running client's lock instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed on every
    // path; closing a null handle does nothing.
    sqlite3_close(db);
    return count;
}

}  // namespace

QString messageId(const QString& prefix, int n) {
    return QStringLiteral("<%1-%2@e2e.pelorin>").arg(prefix).arg(n);
}

// Numbered from 1 up to count; a count of 0 or less gives an empty list.
QStringList messageIds(const QString& prefix, int count) {
    QStringList out;
    for (int n = 1; n <= count; ++n) out << messageId(prefix, n);
    return out;
}

// VmHWM is the process's peak resident size in kB, so a line "VmHWM:   204800 kB" gives 204800 *
// 1024 bytes. Returns -1 when the process is gone or the line is absent.
qint64 peakResident(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The client inherits the test's environment plus this home. Unless keepErrors is set, its stderr
// goes straight to the test's stderr and readAllStandardError returns nothing. The caller must
// still wait for it to start.
std::unique_ptr<QProcess> startClientProcess(const Home& home, const ClientStart& how) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELORIN_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client->setProcessEnvironment(environment);
    if (!how.keepErrors) client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (how.childSetUp) client->setChildProcessModifier(how.childSetUp);
    client->start(QStringLiteral(CLIENT_PATH),
                  QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--headless")} +
                      how.extraArguments);
    return client;
}

// terminate sends SIGTERM; true only if the client exits within 120 s, normally, with code 0.
bool stopClientProcess(QProcess& client) {
    client.terminate();
    return client.waitForFinished(120000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

// The cap is set inside the child before exec, so only the client is limited; soft and hard limits
// are equal, so the client can't raise it. Under AddressSanitizer no cap is set and dataCap goes
// unused.
std::unique_ptr<QProcess> startCappedClient(const Home& home, qint64 dataCap) {
    ClientStart how;
#if !defined(__SANITIZE_ADDRESS__)
    how.childSetUp = [dataCap] {
        rlimit cap{rlim_t(dataCap), rlim_t(dataCap)};
        ::setrlimit(RLIMIT_DATA, &cap);
    };
#else
    (void)dataCap;
#endif
    return startClientProcess(home, how);
}

// Three mails from kSpammer are delivered and judged first, so the peak read afterwards is a
// baseline that already includes judging. Returns -1 if the client doesn't start or the mails
// don't all reach the spam folder in time.
qint64 peakAfterMailsBefore(const Home& home, QProcess& client, int waitMs) {
    if (!client.waitForStarted()) return -1;
    home.deliver(3, kSpammer, QStringLiteral("광고"), QStringLiteral("before"));
    const bool judged = QTest::qWaitFor(
        [&] { return home.allIn(messageIds(QStringLiteral("before"), 3), kSpamFolder); }, waitMs);
    return judged ? peakResident(client.processId()) : -1;
}

Home::Home() : Home(QString()) {}

Home::Home(const QString& parent)
    : dir_(parent.isEmpty() ? QDir::tempPath() + QStringLiteral("/e2e-XXXXXX")
                            : parent + QStringLiteral("/home-XXXXXX")) {
    platform::paths::setHome(path().toStdString());
    qputenv("PELORIN_HOME", path().toLocal8Bit());
    // Removed so that a profile name in the test's own environment doesn't reach the child
    // processes, which copy it.
    qunsetenv("PELORIN_MAIL_PROFILE");
    QDir().mkpath(appDir());
    mailclient::store::createDefaultProfile((path() + QStringLiteral("/mail")).toStdString(),
                                            mailclient::store::kDefaultStoreName);

    namespace addin = mailclient::addin;
    // The add-in is registered under a key joined from the add-ins key and the host's prog id,
    // with its library path and a load behaviour.
    const std::string key = std::string(addin::kAddInsKey) + "\\" + host::kPelorinProgId;
    platform::registry::writeString(platform::HKEY_CURRENT_USER, key, addin::kLibraryPathValue,
                                    ADDIN_PATH);
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, key, addin::kLoadBehaviorValue, 3);
    // The first-run friend setup is not part of these runs.
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, "Software\\Pelorin20\\Outlook",
                                   "Option_Start_FriendForm", 1);

    // email.dat holds two addresses: kSpammer and a friend, with different first flags.
    PelorinEmail email;
    email.InitPelorinEmail(file(QStringLiteral("email.dat")));
    email.AddEmailData(kSpammer, 0, 0);
    email.AddEmailData(QStringLiteral("friend@good.example"), 1, 0);
    email.SaveEmailFile();

    PelorinFilter rules;
    rules.InitPelorinFilter(file(QStringLiteral("filter.dat")));
    // Block: subject (8) contains (1) the word; pass likewise.
    rules.AddFilterData(0, 0, QStringLiteral("8"), kBlockWord, 1, {}, {}, 0, 0, {}, {}, 0, -1, 0,
                        0);
    rules.AddFilterData(1, 0, QStringLiteral("8"), kPassWord, 1, {}, {}, 0, 0, {}, {}, 0, -1, 0, 0);
    rules.SaveFilterFile();

    PelorinEmail black;
    black.InitPelorinEmail(file(QStringLiteral("black.dat")));
    black.AddEmailData(QStringLiteral("listed@online-black.example"), 0, 7);
    black.SaveEmailFile();
    PelorinFilter online;
    online.InitPelorinFilter(file(QStringLiteral("online.dat")));
    online.AddFilterData(0, 0, QStringLiteral("8"), QStringLiteral("온라인차단어"), 1, {}, {}, 0, 0,
                         {}, {}, 0, -1, 0, 3);
    // Applies only at the highest filter grade.
    online.AddFilterData(0, 2, QStringLiteral("8"), kHighGradeWord, 1, {}, {}, 0, 0, {}, {}, 0, -1,
                         0, 0);
    online.SaveFilterFile();
    // Taken after saving, so these copies hold exactly what the online files held at setup.
    blackBytes = readAll(file(QStringLiteral("black.dat")));
    onlineBytes = readAll(file(QStringLiteral("online.dat")));
}

// The path of a folder in the default store, home/mail/<store>/<name>; mail files sit in its cur
// and new directories.
QString Home::folder(const QString& name) const {
    return path() + QStringLiteral("/mail/") +
           QString::fromUtf8(mailclient::store::kDefaultStoreName) + QLatin1Char('/') + name;
}

QString Home::inbox() const {
    return folder(QString::fromUtf8(mailclient::store::kInboxName));
}

QString Home::profileDatabase() const {
    return path() + QStringLiteral("/mail/profile.db");
}

// The caller owns the returned process and must wait for or delete it. With sync false the script
// gets DELIVER_NO_FSYNC=1.
QProcess* Home::startDelivery(int count, const QString& from, const QString& subject,
                              const QString& idPrefix, double spreadSeconds, bool sync) const {
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!sync) environment.insert(QStringLiteral("DELIVER_NO_FSYNC"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(DELIVER_SCRIPT), inbox(), QString::number(count), from, subject,
                    idPrefix, QString::number(spreadSeconds)});
    return process;
}

void Home::deliver(int count, const QString& from, const QString& subject, const QString& idPrefix,
                   double spreadSeconds) const {
    // Blocks up to 120 s and ignores the outcome; deleting the QProcess kills the script if it is
    // still running.
    std::unique_ptr<QProcess> process(startDelivery(count, from, subject, idPrefix, spreadSeconds));
    process->waitForFinished(120000);
}

// Maps each Message-ID to one folder path per file holding it, so a mail copied twice shows two
// entries. Only files directly in cur or new count, and the path recorded is their folder, as
// folder() gives it.
std::map<QString, QStringList> Home::messageLocations() const {
    std::map<QString, QStringList> where;
    static const QRegularExpression idLine(
        QStringLiteral("^Message-ID: *(<[^>]*>)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QString store =
        path() + QStringLiteral("/mail/") + QString::fromUtf8(mailclient::store::kDefaultStoreName);
    QDirIterator it(store, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString parent = QFileInfo(QFileInfo(file).path()).fileName();
        if (parent != QLatin1String("cur") && parent != QLatin1String("new")) continue;
        // The header is at the start; a huge mail is not read whole.
        QFile mail(file);
        // Only the first 64 KiB is searched, so a Message-ID further in is not found.
        const QByteArray head = mail.open(QIODevice::ReadOnly) ? mail.read(65536) : QByteArray();
        const auto match = idLine.match(QString::fromUtf8(head));
        if (!match.hasMatch()) continue;
        where[match.captured(1)] << QFileInfo(QFileInfo(file).path()).path();
    }
    return where;
}

// True when each id is held by exactly one file and that file lies in the named folder; a missing
// id or a duplicate gives false, and an empty list gives true.
bool Home::allIn(const QStringList& ids, const QString& name) const {
    const auto where = messageLocations();
    for (const QString& id : ids) {
        auto it = where.find(id);
        if (it == where.end() || it->second != QStringList{folder(name)}) return false;
    }
    return true;
}

// Counts rows whose mileage is 'PL'; -1 when the database can't be read.
int Home::checkedCount() const {
    return queryCount(profileDatabase(), "select count(*) from messages where mileage = 'PL'");
}

int Home::messageCount() const {
    return queryCount(profileDatabase(), "select count(*) from messages");
}

// Returns "folder-path file" for each row whose mileage isn't 'PL'. A row with no matching folder
// concatenates to NULL and comes back as an empty string.
QStringList Home::uncheckedFiles() const {
    QStringList files;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(profileDatabase()).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "select f.path || ' ' || m.file from messages m left join folders f "
                               "on f.entry_id = m.folder_id where m.mileage <> 'PL'",
                               -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                files << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return files;
}

// Reloads email.dat and returns the count stored for kSpammer, or -1 when that address isn't in
// the file.
int Home::spammerCountOnDisk() const {
    PelorinEmail email;
    email.InitPelorinEmail(file(QStringLiteral("email.dat")));
    email.LoadEmailFile();
    email.MoveFirst();
    while (email.GetNextData())
        if (email.Filter_Email() == kSpammer) return email.Filter_Count();
    return -1;
}

}  // namespace e2e
