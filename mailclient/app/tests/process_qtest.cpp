// The client as a separate process with the test add-in registered: load,
// connect, Startup once, ItemAdd for mail delivered by another process, and
// the shut-down order, stopped by a signal or by --quit-after (also while an
// add-in's Startup is still processing events); bad registrations are
// reported and skipped.
#include "mailclient/app/addin_interface.h"
#include "test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using mailclient::app::testing::countOf;
using mailclient::app::testing::TestHome;
using mailclient::app::testing::waitForLogLine;

// Each slot starts the client executable as a child process and judges it by its exit status and
// code, its standard error, and the lines the test add-in writes to the home's log.
class ProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lifeCycle_data();
    void lifeCycle();
    void quitWhileAnAddInsStartupProcessesEvents_data();
    void quitWhileAnAddInsStartupProcessesEvents();
    void badCommandLine();
    void homeMadeByTheProfileTool();
    void homeMissingOrWithoutMailIsReported_data();
    void homeMissingOrWithoutMailIsReported();
};

namespace {

// How a run is ended; the data columns hold it as an int, so rows write int(BySignal) or
// int(ByQuitAfter) and slots compare against the enum.
enum Stop { BySignal, ByQuitAfter };

// Returns the index of the first log line starting with prefix, or -1 when none does. The order
// check relies on this: previous starts at -1, so a missing first step gives -1 > -1 and fails.
int indexOf(const QStringList& log, const QString& prefix) {
    for (int i = 0; i < log.size(); ++i)
        if (log[i].startsWith(prefix)) return i;
    return -1;
}

}  // namespace

// Three headless rows cover SIGTERM, SIGINT and the timer; the windowed row only uses
// --quit-after, and signalNumber stays 0 where no signal is sent.
void ProcessTest::lifeCycle_data() {
    QTest::addColumn<bool>("windows");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("headless, SIGTERM") << false << int(BySignal) << SIGTERM;
    QTest::newRow("headless, SIGINT") << false << int(BySignal) << SIGINT;
    QTest::newRow("headless, --quit-after") << false << int(ByQuitAfter) << 0;
    QTest::newRow("windows under Xvfb, --quit-after") << true << int(ByQuitAfter) << 0;
}

// Registers five add-ins: a missing file, a library without the entry symbol, one that connects,
// one whose OnConnection throws, and a disabled one. The test then checks what each of them leaves
// in the log and on standard error.
void ProcessTest::lifeCycle() {
    QFETCH(bool, windows);
    QFETCH(int, stop);
    QFETCH(int, signalNumber);

    TestHome home;
    home.registerAddIn(QStringLiteral("Missing.AddIn"),
                       home.path() + QStringLiteral("/nothing.so"));
    // NOT_ADDIN_PATH loads as a library but lacks the entry symbol; the check near the end expects
    // kCreateAddInSymbol in the error text.
    home.registerAddIn(QStringLiteral("NoEntry.AddIn"), QStringLiteral(NOT_ADDIN_PATH));
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH), 3,
                       QStringLiteral("테스트 추가 기능"));
    // Loads, but its OnConnection throws: reported and unloaded.
    home.registerAddIn(QStringLiteral("TestAddIn.Throws"), QStringLiteral(TEST_ADDIN_PATH));
    // Registered but not to be loaded at start-up.
    home.registerAddIn(QStringLiteral("Disabled.AddIn"), QStringLiteral(TEST_ADDIN_PATH), 2);

    QStringList args = {QStringLiteral("--home"), home.path()};
    QString program = QStringLiteral(CLIENT_PATH);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString screenshot = home.path() + QStringLiteral("/explorer.png");
    // The windowed row wraps the client in xvfb-run -a, so xvfb-run becomes the program and the
    // client path its first argument. QT_QPA_PLATFORM is removed so an inherited value does not
    // apply to this run, and the row is skipped where xvfb-run is absent.
    if (windows) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) QSKIP("xvfb-run is not installed");
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        args = QStringList{QStringLiteral("-a"), program} + args +
               QStringList{QStringLiteral("--screenshot"), screenshot};
        program = xvfb;
    } else {
        args << QStringLiteral("--headless");
    }
    // Long enough to deliver a mail and see it arrive; the signal rows stop earlier.
    args << QStringLiteral("--quit-after") << QString::fromLatin1(stop == ByQuitAfter ? "8" : "60");

    QProcess client;
    client.setProcessEnvironment(env);
    client.start(program, args);
    // On failure, errorString explains why the executable did not start.
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));

    // Mail is delivered only after OnStartupComplete, which allows up to 20000 ms, so the ItemAdd
    // checked below comes from a running add-in.
    QVERIFY2(waitForLogLine(home, QStringLiteral("OnStartupComplete"), 20000),
             qPrintable(home.log().join(QLatin1Char('\n'))));
    // The data tag makes each row's subject distinct.
    const QString subject = QStringLiteral("밖에서 배달된 메일 %1").arg(QTest::currentDataTag());
    QVERIFY(!home.deliverToInbox(subject).isEmpty());
    QVERIFY2(waitForLogLine(home, QStringLiteral("ItemAdd ") + subject),
             qPrintable(home.log().join(QLatin1Char('\n'))));

    // Only signal rows send one; there the program is the client itself, so processId is the
    // client's pid.
    if (stop == BySignal) ::kill(pid_t(client.processId()), signalNumber);
    QVERIFY(client.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(client.readAllStandardError());
    // A normal exit with code 0 is required for signals too, so SIGTERM and SIGINT must lead to an
    // orderly quit rather than ending the process.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);

    const QStringList log = home.log();
    const QString text = log.join(QLatin1Char('\n'));
    // The connecting add-in gets OnConnection with mode=1 exactly once.
    QCOMPARE(countOf(log, QStringLiteral("OnConnection TestAddIn.Connect mode=1")), 1);
    QCOMPARE(countOf(log, QStringLiteral("OnConnection TestAddIn.Throws")), 1);
    // Only one OnDisconnection line is expected, so the add-in whose OnConnection threw is not
    // disconnected again at shut-down.
    QCOMPARE(countOf(log, QStringLiteral("OnDisconnection")), 1);
    QVERIFY2(errors.contains(QStringLiteral("TestAddIn.Throws")) &&
                 errors.contains(QStringLiteral("this add-in refuses to connect")),
             qPrintable(errors));
    QVERIFY2(log.contains(QStringLiteral("Popup shown")), qPrintable(text));
    // Startup runs once even though several add-ins were registered.
    QCOMPARE(countOf(log, QStringLiteral("Startup")), 1);
    // Each step's first occurrence must come after the previous step's. For example, if
    // OnBeginShutdown were at index 7 and ItemAdd at 9, the loop would stop at OnBeginShutdown.
    const QStringList order = {QStringLiteral("OnConnection TestAddIn.Connect"),
                               QStringLiteral("OnAddInsUpdate"),
                               QStringLiteral("Startup"),
                               QStringLiteral("OnStartupComplete"),
                               QStringLiteral("ItemAdd "),
                               QStringLiteral("OnBeginShutdown"),
                               QStringLiteral("OnDisconnection mode=0"),
                               QStringLiteral("Unloaded")};
    int previous = -1;
    for (const QString& step : order) {
        const int at = indexOf(log, step);
        QVERIFY2(at > previous,
                 qPrintable(QStringLiteral("%1 out of order in:\n%2").arg(step, text)));
        previous = at;
    }
    // Nothing may be logged after the add-in is unloaded.
    QCOMPARE(log.last(), QStringLiteral("Unloaded"));

    // Headless there is no explorer, so no toolbar; with windows it is on the first.
    QCOMPARE(indexOf(log, QStringLiteral("Toolbar on 1")) >= 0, windows);
    // The --screenshot file is only asked for in the windowed row.
    if (windows) QVERIFY(QFile::exists(screenshot));

    // Both bad registrations are reported and skipped; the disabled one is silent.
    QVERIFY2(errors.contains(QStringLiteral("Missing.AddIn")) &&
                 errors.contains(QStringLiteral("이(가) 없습니다")),
             qPrintable(errors));
    // The entry-symbol failure must name the symbol that was looked up.
    QVERIFY2(errors.contains(QStringLiteral("NoEntry.AddIn")) &&
                 errors.contains(QLatin1String(mailclient::addin::kCreateAddInSymbol)),
             qPrintable(errors));
    // The disabled registration leaves no trace on standard error or in the log.
    QVERIFY(!errors.contains(QStringLiteral("Disabled.AddIn")));
    QVERIFY(!text.contains(QStringLiteral("Disabled.AddIn")));
}

void ProcessTest::quitWhileAnAddInsStartupProcessesEvents_data() {
    QTest::addColumn<int>("stop");
    // The quit timer fires in the Startup's first round of events.
    QTest::newRow("--quit-after 0") << int(ByQuitAfter);
    QTest::newRow("SIGTERM") << int(BySignal);
}

// The Busy add-in processes events inside Startup. Whichever way the quit arrives, shut-down must
// wait until Startup is done and then happen once.
void ProcessTest::quitWhileAnAddInsStartupProcessesEvents() {
    QFETCH(int, stop);
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Busy"), QStringLiteral(TEST_ADDIN_PATH));
    QStringList args = {QStringLiteral("--home"), home.path(), QStringLiteral("--headless")};
    if (stop == ByQuitAfter) args << QStringLiteral("--quit-after") << QStringLiteral("0");

    QProcess client;
    client.start(QStringLiteral(CLIENT_PATH), args);
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
    // The signal row waits for "Startup step 1", so SIGTERM arrives while Startup is processing
    // events.
    if (stop == BySignal) {
        QVERIFY2(waitForLogLine(home, QStringLiteral("Startup step 1"), 20000),
                 qPrintable(home.log().join(QLatin1Char('\n'))));
        ::kill(pid_t(client.processId()), SIGTERM);
    }
    QVERIFY(client.waitForFinished(30000));
    const QStringList log = home.log();
    const QString text = log.join(QLatin1Char('\n'));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    // The shut-down came after the Startup had finished its work, and once.
    QVERIFY2(!log.contains(QStringLiteral("Disconnected inside Startup")), qPrintable(text));
    const int done = indexOf(log, QStringLiteral("Startup done"));
    // If OnBeginShutdown is missing, indexOf returns -1 and done < -1 fails, so this also requires
    // that shut-down began.
    QVERIFY2(done >= 0 && done < indexOf(log, QStringLiteral("OnBeginShutdown")), qPrintable(text));
    QCOMPARE(countOf(log, QStringLiteral("OnDisconnection mode=0")), 1);
    QCOMPARE(log.last(), QStringLiteral("Unloaded"));
}

// A value for --quit-after that is not a number must end the client with exit code 2 and the
// Korean usage text on standard error.
void ProcessTest::badCommandLine() {
    QProcess client;
    client.start(QStringLiteral(CLIENT_PATH),
                 {QStringLiteral("--quit-after"), QStringLiteral("soon")});
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitCode(), 2);
    QVERIFY(QString::fromUtf8(client.readAllStandardError())
                .contains(QStringLiteral("사용법: pelorin-mailclient")));
}

namespace {

// exitCode starts at -1 until a run fills it in.
struct Run {
    int exitCode = -1;
    QString errors;
};

// Runs the client on the offscreen platform with PELORIN_MAIL_PROFILE removed, so an inherited
// variable cannot choose the profile. A run still going after 30 s is killed.
Run runClient(const QStringList& args) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("PELORIN_MAIL_PROFILE"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(CLIENT_PATH), args);
    if (!client.waitForFinished(30000)) client.kill();
    return {client.exitCode(), QString::fromUtf8(client.readAllStandardError())};
}

// Lists every entry below dir, hidden files and folders included, as paths relative to dir. For
// example, "/t/h/mail/profile.db" under "/t/h" becomes "mail/profile.db".
QStringList filesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(dir.size() + 1);
    return files;
}

}  // namespace

// The profile tool and the client mean the same by a home: the client opens
// the folders the tool made and writes no second profile of its own.
void ProcessTest::homeMadeByTheProfileTool() {
    QTemporaryDir temp;
    // The home name contains a space and non-ASCII letters, so the tool's printed command and the
    // client's messages must carry such a path unchanged.
    const QString home = temp.path() + QStringLiteral("/새 홈");
    QProcess tool;
    // The tool must exit with 0 and print the client command for this home.
    tool.start(QStringLiteral(PROFILE_TOOL_PATH), {QStringLiteral("create"), home});
    QVERIFY(tool.waitForFinished(20000));
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(QString::fromUtf8(tool.readAllStandardOutput())
                .contains(QStringLiteral("pelorin-mailclient --home ") + home));

    const Run run = runClient({QStringLiteral("--home"), home, QStringLiteral("--headless"),
                               QStringLiteral("--quit-after"), QStringLiteral("1")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The store's four mail folders are watched: the tool's folders were opened.
    QVERIFY2(run.errors.contains(QStringLiteral("메일 폴더 4개를 지켜봅니다")),
             qPrintable(run.errors));
    // Nothing registers an add-in on this route: the client says so once, and how.
    QCOMPARE(run.errors.count(QStringLiteral("등록된 추가 기능이 없습니다")), 1);
    // The advice quotes the home in PELORIN_HOME='…' and names pelorin-regsvr.
    QVERIFY2(run.errors.contains(QStringLiteral("PELORIN_HOME='%1'").arg(home)) &&
                 run.errors.contains(QStringLiteral("pelorin-regsvr")),
             qPrintable(run.errors));
    QStringList databases;
    for (const QString& file : filesUnder(home))
        if (file.endsWith(QStringLiteral("profile.db"))) databases << file;
    // Exactly one profile.db must exist under the home, the one in mail/.
    QCOMPARE(databases, QStringList{QStringLiteral("mail/profile.db")});
}

// One row gives a path that does not exist; the other gives an existing but empty folder.
void ProcessTest::homeMissingOrWithoutMailIsReported_data() {
    QTest::addColumn<QString>("homeName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no such home") << QStringLiteral("없는 홈") << false
                                  << QStringLiteral("이(가) 없습니다");
    QTest::newRow("an empty folder")
        << QStringLiteral("빈 폴더") << true << QStringLiteral("메일 폴더가 없습니다");
}

// Nothing is made behind the user's back; the message says how to make a home.
void ProcessTest::homeMissingOrWithoutMailIsReported() {
    QFETCH(QString, homeName);
    QFETCH(bool, exists);
    QFETCH(QString, problem);
    QTemporaryDir temp;
    const QString home = temp.path() + QLatin1Char('/') + homeName;
    // Only the row for an existing folder creates it beforehand.
    if (exists) QVERIFY(QDir().mkpath(home));

    const Run run = runClient({QStringLiteral("--home"), home, QStringLiteral("--headless"),
                               QStringLiteral("--quit-after"), QStringLiteral("1")});
    // Exit code 1 means the home was refused.
    QCOMPARE(run.exitCode, 1);
    // Standard error must name the home, the problem, ./run and the pelorin-profile create command
    // for this home.
    for (const QString& part :
         {home, problem, QStringLiteral("./run"), QStringLiteral("pelorin-profile create ") + home})
        QVERIFY2(run.errors.contains(part),
                 qPrintable(part + QStringLiteral(" in:\n") + run.errors));
    // The client creates neither the missing home nor anything inside the empty folder.
    QCOMPARE(QFileInfo::exists(home), exists);
    if (exists) QCOMPARE(filesUnder(home), QStringList());
}

QTEST_MAIN(ProcessTest)
#include "process_qtest.moc"
