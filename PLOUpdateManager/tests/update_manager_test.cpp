// The update manager's decision, case by case, against an https server of the
// product on 127.0.0.1; and the program itself run once without a server.
#include "PLOUpdateManager/update_manager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/testing/test_application.h"
#include "platform/vb/vb.h"

namespace {

// The same keys the manager uses, read and written directly here to set up cases and check
// results.
constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Parent folders are created first so nested server paths can be written; ASSERT_TRUE inside a
// void helper only returns from the helper, not from the test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads a value back through CP949-to-UTF-8 conversion; nullopt when the value is missing, so a
// test can tell "never written" from an empty text.
std::optional<QString> stored(const char* key, const char* name) {
    const auto v = platform::registry::readString(platform::HKEY_CURRENT_USER, key, name);
    if (!v) return std::nullopt;
    return QString::fromStdString(platform::codepage::cp949ToUtf8(*v));
}

// Stores text in CP949 under the settings key, the way the manager reads it.
void store(const char* name, const QString& text) {
    ASSERT_TRUE(
        platform::registry::writeString(platform::HKEY_CURRENT_USER, kSettingsKey, name,
                                        platform::codepage::utf8ToCp949(text.toStdString())));
}

// Text of the moment `days` days before now, in the form the manager parses; daysAgo(3) stands for
// a check three days ago.
QString daysAgo(int days) {
    return vb::DateToText(vb::DateAdd("d", -days, vb::Now()));
}

class UpdateManagerTest : public ::testing::Test {
protected:
    // One HTTPS peer for the whole suite serves files from serverRoot with a certificate from the
    // test authority, which `trust` makes acceptable during the run; the objects are created raw
    // here and deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        testsupport::TestCoreApplication();
        serverRoot = new QTemporaryDir;
        certificates = new testpeer::TestCertificates;
        trust = new testpeer::TrustTestAuthority(certificates->caPath());
        server = new testpeer::Peer(
            "/usr/bin/python3",
            {testpeer::sourceDir() + "/PelorinCommon/tests/https_peer.py", serverRoot->path(),
             certificates->serverCert(), certificates->serverKey()});
    }
    static void TearDownTestSuite() {
        // Deleted in reverse order of creation, so the server stops before its certificates and
        // its folder are removed.
        delete server;
        delete trust;
        delete certificates;
        delete serverRoot;
    }

    // Each test points the platform home at its own fresh temporary folder and aims Server_Address
    // at the suite server's port.
    void SetUp() override {
        ASSERT_TRUE(certificates->ok());
        ASSERT_NE(server->port(), 0);
        ASSERT_TRUE(home.isValid());
        platform::paths::setHome(home.path().toStdString());
        store("Server_Address", QStringLiteral("https://127.0.0.1:%1/").arg(server->port()));
    }

    // Writes the update-info text the server returns, with the announced version on the OUTLOOK
    // line.
    static void announce(const QString& version) {
        writeFile(serverRoot->filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"),
                  ("[PELORIN]\r\nMEMBER_NOTICE=20\r\nEVENT_NOTICE=1\r\nOUTLOOK=" + version + "\r\n")
                      .toUtf8());
    }

    QTemporaryDir home;
    QTemporaryDir program;
    static inline QTemporaryDir* serverRoot = nullptr;
    static inline testpeer::TestCertificates* certificates = nullptr;
    static inline testpeer::TrustTestAuthority* trust = nullptr;
    static inline testpeer::Peer* server = nullptr;
};

TEST_F(UpdateManagerTest, StartsTheUpdaterOnlyWhenDueAndNewer) {
    struct Case {
        const char* name;
        const char* installed;  // nullptr: no "Update" value
        const char* lastCheck;  // nullptr: none; "today", "2", "3": days ago
        int term;               // -1: no "Option_Update_Term" value
        const char* announced;  // nullptr: the server has no update-info text
        bool started;
    };
    // Two cases pin the comparison and the defaults. "2.0.10" is not taken as newer than "2.0.9",
    // so no start is expected. An unparsable last check falls back to two days ago, which with
    // term 2 is due.
    const Case cases[] = {
        {"first log-on after installation", nullptr, nullptr, -1, "2.1.0", true},
        {"second log-on the same day", "2.0.0", "today", -1, "2.1.0", false},
        {"installed equals announced", "2.1.0", "3", -1, "2.1.0", false},
        {"2.0.10 is not newer than 2.0.9 as text", "2.0.9", "3", -1, "2.0.10", false},
        {"nothing announced", "2.0.0", "3", -1, nullptr, false},
        {"term 3, checked 2 days ago", "2.0.0", "2", 3, "2.1.0", false},
        {"term 3, checked 3 days ago", "2.0.0", "3", 3, "2.1.0", true},
        {"term 0 checks at every log-on", "2.0.0", "today", 0, "2.1.0", true},
        {"unreadable last check counts as two days ago", "2.0.0", "garbage", 2, "2.1.0", true},
    };
    for (const Case& c : cases) {
        // Values left by the previous case are removed so each case starts from only what it
        // stores; the update-info file is likewise written or removed below.
        platform::registry::deleteValue(platform::HKEY_CURRENT_USER, kSettingsKey, "Update");
        platform::registry::deleteValue(platform::HKEY_CURRENT_USER, kSettingsKey,
                                        "Option_Update_Term");
        platform::registry::deleteValue(platform::HKEY_CURRENT_USER, kSettingsKey,
                                        "Option_Update_Check");
        if (c.installed) store("Update", c.installed);
        QString lastCheck;
        if (c.lastCheck) {
            const QString when = c.lastCheck;
            // "garbage" is stored verbatim so the manager meets a date it cannot parse.
            lastCheck = when == "today"     ? vb::DateToText(vb::Now())
                        : when == "garbage" ? when
                                            : daysAgo(when.toInt());
            store("Option_Update_Check", lastCheck);
        }
        if (c.term >= 0)
            platform::registry::writeDword(platform::HKEY_CURRENT_USER, kSettingsKey,
                                           "Option_Update_Term", c.term);
        if (c.announced)
            announce(c.announced);
        else
            QFile::remove(serverRoot->filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"));

        // A fresh manager per case; StartProgram records the path instead of launching and returns
        // true, so a due run also writes the check date.
        UpdateManager manager(program.path());
        QStringList started;
        manager.StartProgram = [&](const QString& p) {
            started << p;
            return true;
        };
        // Together with the second subtracted below, this allows two seconds of slack between this
        // instant and the written check time.
        const QDateTime before = vb::Now().addSecs(-1);
        manager.Main();

        EXPECT_EQ(started.size(), c.started ? 1 : 0) << c.name;
        if (c.started) {
            EXPECT_EQ(started.value(0), program.filePath("PelorinUpdater")) << c.name;
            const QDateTime written =
                vb::TextToDate(stored(kSettingsKey, "Option_Update_Check").value_or(""));
            EXPECT_TRUE(written.isValid() && written >= before.addSecs(-1)) << c.name;
        } else {
            // With no start, the stored check must be exactly what the case wrote, or still
            // absent.
            EXPECT_EQ(stored(kSettingsKey, "Option_Update_Check"),
                      c.lastCheck ? std::optional<QString>(lastCheck) : std::nullopt)
                << c.name;
        }
        // Every case, started or not, registers the Run value to the program folder's
        // PLOUpdateManager.
        EXPECT_EQ(stored(kRunKey, "PLOUpdateManager"), program.filePath("PLOUpdateManager"))
            << c.name;
    }
}

// Nothing installed and no last check make the run due, and the version is fetched, but the
// refused start leaves Option_Update_Check unwritten.
TEST_F(UpdateManagerTest, AFailedStartRecordsNoCheck) {
    announce("9.9");
    UpdateManager manager(program.path());
    manager.StartProgram = [](const QString&) { return false; };
    manager.Main();
    EXPECT_EQ(manager.LatestVersion, "9.9");
    EXPECT_FALSE(stored(kSettingsKey, "Option_Update_Check").has_value());
}

// 199 characters plus NUL fill the 200-byte buffer exactly; 200 plus NUL do not, giving "". 70000
// exceeds int16, so term keeps 5, while 7 replaces it.
TEST_F(UpdateManagerTest, ReadsTextValuesThatFitItsBufferAndDwordsThatFitAnInteger) {
    UpdateManager manager(program.path());
    store("Short", QString(199, u'x'));
    store("Long", QString(200, u'x'));  // 201 bytes with its NUL
    EXPECT_EQ(manager.ReadRegString("Short").size(), 199);
    EXPECT_EQ(manager.ReadRegString("Long"), "");
    EXPECT_EQ(manager.ReadRegString("Missing"), "");
    int16_t term = 5;
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, kSettingsKey, "Big", 70000);
    manager.ReadRegDword("Big", term);
    EXPECT_EQ(term, 5);
    platform::registry::writeDword(platform::HKEY_CURRENT_USER, kSettingsKey, "Small", 7);
    manager.ReadRegDword("Small", term);
    EXPECT_EQ(term, 7);
}

// The installed program at log-on with no server to reach: it registers
// itself, starts nothing and records no check. Only the user's own
// installation (the default home) reaches the desktop's autostart folder.
TEST_F(UpdateManagerTest, ProgramWithoutAServerOnlyRegistersItself) {
    // Listening and then closing leaves a local port with no listener, so the program's fetch
    // finds no server.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString noServer = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    QTemporaryDir user;  // the user's home folder
    QDir(user.path()).mkpath(".config/autostart");
    const QString entryPath = user.filePath(".config/autostart/PLOUpdateManager.desktop");
    // Set in this process so QStandardPaths resolves the user's config folder for the in-process
    // RegisterRunKey call.
    qputenv("XDG_CONFIG_HOME", user.filePath(".config").toUtf8());

    // A test home is not the user's installation: no desktop entry.
    UpdateManager inTestHome(program.path());
    // The home set in SetUp is a temporary folder, not the user's default home, so no entry may
    // appear.
    inTestHome.RegisterRunKey();
    EXPECT_FALSE(QFile::exists(entryPath));

    // The built program is copied beside a script updater so it runs as installed from the program
    // folder.
    const QString binary = QCoreApplication::applicationDirPath() + "/PLOUpdateManager";
    ASSERT_TRUE(QFile::copy(binary, program.filePath("PLOUpdateManager")));
    // An updater that leaves a mark if it is ever started.
    writeFile(program.filePath("PelorinUpdater"), "#!/bin/sh\ntouch \"$0.started\"\n");
    for (const char* name : {"PLOUpdateManager", "PelorinUpdater"})
        QFile::setPermissions(program.filePath(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString userHome = user.filePath(".local/share/pelorin");
    // Home moves to the user's default location before Server_Address is stored, so the child,
    // started without PELORIN_HOME and with HOME at the user folder, reads this value.
    platform::paths::setHome(userHome.toStdString());
    store("Server_Address", noServer);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PELORIN_HOME");
    env.insert("HOME", user.path());
    env.insert("XDG_CONFIG_HOME", user.filePath(".config"));
    run.setProcessEnvironment(env);
    run.start(program.filePath("PLOUpdateManager"), {});
    // The run must end within 60 s despite the unreachable server.
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    qunsetenv("XDG_CONFIG_HOME");

    // The child, running from the program folder, registered its own path; no check date and no
    // updater mark show that nothing was started.
    EXPECT_EQ(stored(kRunKey, "PLOUpdateManager"), program.filePath("PLOUpdateManager"));
    EXPECT_FALSE(stored(kSettingsKey, "Option_Update_Check").has_value());
    EXPECT_FALSE(QFile::exists(program.filePath("PelorinUpdater.started")));
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The quoted Exec line shows the child took the default-home branch and wrote the entry.
    EXPECT_TRUE(text.contains("Exec=\"" + program.filePath("PLOUpdateManager") + "\"\n"))
        << text.toStdString();
}

// The installed program against a product server that misbehaves: nothing
// that is not a whole, bounded answer from an https server starts the
// updater, and the program ends by its deadline however slowly the server
// answers. The test authority reaches the program as the user's own trusted
// root.
TEST_F(UpdateManagerTest, ProgramTakesOnlyAWholeBoundedAnswerFromAnHttpsServer) {
    struct Case {
        const char* name;
        const char* behaviour;  // "" for a well-behaved server
        bool plainHttp;
        bool started;
    };
    const Case cases[] = {
        {"well-behaved server", "", false, true},
        {"no length, closed without close_notify in the middle", "cut-close", false, false},
        {"300 bytes every 5 seconds", "drip:5", false, false},
        {"300 MB answer", "huge:300000000", false, false},
        {"300 MB answer ended by a close", "huge-close:300000000", false, false},
        {"plain http", "", true, false},
    };
    // A second peer started without certificate arguments, used only for the plain-http case.
    testpeer::Peer plain(
        "/usr/bin/python3",
        {testpeer::sourceDir() + "/PelorinCommon/tests/https_peer.py", serverRoot->path()});
    ASSERT_NE(plain.port(), 0);
    const QString binary = QCoreApplication::applicationDirPath() + "/PLOUpdateManager";
    ASSERT_TRUE(QFile::copy(binary, program.filePath("PLOUpdateManager")));
    writeFile(program.filePath("PelorinUpdater"), "#!/bin/sh\ntouch \"$0.started\"\n");
    for (const char* name : {"PLOUpdateManager", "PelorinUpdater"})
        QFile::setPermissions(program.filePath(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The child's home is this folder (PELORIN_HOME below), so the test CA is placed in its
    // certificates/roots.pem.
    QDir(home.path()).mkpath("certificates");
    ASSERT_TRUE(QFile::copy(certificates->caPath(), home.filePath("certificates/roots.pem")));
    // The half that a cut leaves is a whole text announcing the version.
    const QByteArray text = "[PELORIN]\r\nMEMBER_NOTICE=20\r\nEVENT_NOTICE=1\r\nOUTLOOK=9.9\r\n";
    // A 30000-dash line after the version makes a long answer, so a cut can still deliver the
    // complete OUTLOOK=9.9 line.
    writeFile(serverRoot->filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"),
              text + "//" + QByteArray(30000, '-') + "\r\n");
    const QString infoPath = "/pelorin/pelorin20/outlook/UpdateInfo.jsp";
    for (const Case& c : cases) {
        platform::registry::deleteValue(platform::HKEY_CURRENT_USER, kSettingsKey,
                                        "Option_Update_Check");
        // Installed 1.0 against announced 9.9 with no last check: only whether the answer is
        // accepted decides the start.
        store("Update", "1.0");
        store("Server_Address", QStringLiteral("%1://127.0.0.1:%2")
                                    .arg(c.plainHttp ? "http" : "https")
                                    .arg(c.plainHttp ? plain.port() : server->port()));
        // behaviour.json maps the info path to the peer's misbehaviour name; "{}" serves it
        // normally.
        writeFile(serverRoot->filePath("behaviour.json"),
                  *c.behaviour
                      ? QByteArray("{\"") + infoPath.toUtf8() + "\": \"" + c.behaviour + "\"}"
                      : QByteArray("{}"));
        // The updater's mark is removed so each case sees only its own start.
        QFile::remove(program.filePath("PelorinUpdater.started"));

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELORIN_HOME", home.path());
        run.setProcessEnvironment(env);
        run.start(program.filePath("PLOUpdateManager"), {});
        // The fetch's deadline is 20 s; the drip would take 500 s.
        const bool ended = run.waitForFinished(120000);
        // The comma runs kill and then a wait, so a hung child is reaped before the checks.
        if (!ended) run.kill(), run.waitForFinished();
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(run.exitCode(), 0) << c.name;
        // For an expected start, waits up to 10 s for the detached updater's mark; otherwise
        // checks once without waiting.
        EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return QFile::exists(program.filePath("PelorinUpdater.started")); },
                        c.started ? 10000 : 0) == c.started)
            << c.name;
        // The whole answer is never held: the largest program this test ran stayed small.
        rusage usage{};
        // RUSAGE_CHILDREN gives the largest resident size among waited-for children in KiB; 200 *
        // 1024 KiB is 200 MiB, below the 300 MB answers.
        getrusage(RUSAGE_CHILDREN, &usage);
        EXPECT_LT(usage.ru_maxrss, 200 * 1024) << c.name << ": " << usage.ru_maxrss << " KiB";
    }
    // The behaviour is reset so the shared server answers normally after this test.
    writeFile(serverRoot->filePath("behaviour.json"), "{}");
}

}  // namespace
