// An update against an https server of its own on 127.0.0.1, interrupted:
// the updater is killed with SIGKILL at every file system step of its run
// (and the next start killed in turn), or one of its renames fails. After
// the next start of the updater or the update manager, the program folder,
// its local list "update.dat" and the recorded version ("Update") are wholly
// the old ones or wholly the new ones, with nothing of the install left.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinUpdater/tests/program_folder.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

namespace {

// Registry key under HKEY_CURRENT_USER that holds the recorded version "Update" and the
// "Server_Address" the update manager reads; installOld and initTestCase write to it.
constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";
// Two minutes; a run still going then is killed by the test and reported as not killed with exit
// code -1, so any check for a clean end fails.
constexpr int kWaitMs = 120000;

using testprogram::describe;
using testprogram::randomBytes;
using testprogram::sha256;
using testprogram::Snapshot;
using testprogram::snapshot;
using testprogram::writeFile;

// killed is true only for a crash exit, which is how a SIGKILL from the shim shows; output is the
// driver's printed status line.
struct Run {
    bool killed = false;
    int exitCode = -1;
    QString output;
};

}  // namespace

class InstallInterruptTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    QTemporaryDir serverRoot_;
    QTemporaryDir program_;
    std::unique_ptr<testpeer::TestCertificates> certificates_;
    std::unique_ptr<testpeer::Peer> server_;
    QString noServer_;
    QString countFile_;
    Snapshot old_;
    Snapshot new_;

    // The bytes the server offers as the new library, data file and program; initTestCase puts
    // their digests in the server's list and compares the installed files with them.
    const QByteArray library_ = randomBytes(40000, 1);
    const QByteArray data_ = randomBytes(7000, 2);
    const QByteArray helper_ = randomBytes(3000, 3);

    QString base() const {
        return QStringLiteral("https://127.0.0.1:%1/pelorin/pelorin20/outlook/update/")
            .arg(server_->port());
    }

    // The installed version 2026.01: a library, a data file in a folder and
    // the list; the update brings a new library and data file, a new program,
    // and keeps one file.
    void installOld() {
        // Each run starts again from the same old folder and registry value, so what one
        // interrupted run left cannot carry over into the next.
        QVERIFY(QDir(program_.path()).removeRecursively());
        QVERIFY(QDir().mkpath(program_.path()));
        QVERIFY(writeFile(program_.filePath("libPelorinOutlook.so"), "old library"));
        QVERIFY(writeFile(program_.filePath("data/filter.dat"), "old data"));
        QVERIFY(writeFile(program_.filePath("email.dat"), "kept"));
        QVERIFY(writeFile(program_.filePath("update.dat"),
                          "libPelorinOutlook.so/2.0\r\nfilter.dat/6\r\nemail.dat/1\r\n"));
        // The manager is copied into the folder and made executable by its owner, since runManager
        // starts it from there as the installed program.
        QVERIFY(QFile::copy(MANAGER_PATH, program_.filePath("PLOUpdateManager")));
        QVERIFY(QFile::setPermissions(program_.filePath("PLOUpdateManager"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(platform::registry::writeString(platform::HKEY_CURRENT_USER, kSettingsKey, "Update",
                                                "2026.01"));
    }

    Run run(const QString& program, const QStringList& arguments,
            const QMap<QString, QString>& faults) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELORIN_HOME", home_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With no faults the shim is not preloaded at all, so the recovering start after a kill
        // runs unhindered and uncounted.
        if (!faults.isEmpty()) {
            env.insert("LD_PRELOAD", SHIM_PATH);
            // Lets a sanitizer build start with the shim loaded before its runtime, and keeps leak
            // reports out of runs that are killed part of the way.
            env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
            for (auto it = faults.begin(); it != faults.end(); ++it)
                env.insert(it.key(), it.value());
        }
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, arguments);
        Run r;
        if (!p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.killed = p.exitStatus() == QProcess::CrashExit;
        r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return r;
    }

    // Opens the driver on the program folder against the test server; with openOnly the window is
    // opened and closed without pressing start.
    Run runUpdater(const QMap<QString, QString>& faults, bool openOnly = false) {
        QStringList arguments{program_.path(), base(), certificates_->caPath()};
        if (openOnly) arguments << "--open-only";
        return run(DRIVER_PATH, arguments, faults);
    }

    // The update manager program as installed, at log-on, with no server.
    Run runManager(const QMap<QString, QString>& faults) {
        // The manager gets no arguments; it reads Server_Address, which initTestCase pointed at a
        // port where no server listens.
        return run(program_.filePath("PLOUpdateManager"), {}, faults);
    }

    // "old", "new" or the differing state described.
    QString judge() {
        // The snapshot also holds the recorded version, under " Update", so a folder matching its
        // files but not the registry value counts as neither state.
        const Snapshot now = snapshot(program_.path());
        if (now == old_) return "old";
        if (now == new_) return "new";
        return describe(now);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home_.isValid() && serverRoot_.isValid() && program_.isValid());
        platform::paths::setHome(home_.path().toStdString());
        certificates_ = std::make_unique<testpeer::TestCertificates>();
        QVERIFY2(certificates_->ok(), "openssl could not make the test certificates");
        server_ = testpeer::startHttpsPeer("https_peer.py", serverRoot_.path(), *certificates_);
        QVERIFY(server_->port() != 0);
        const QString update = serverRoot_.filePath("pelorin/pelorin20/outlook/update/");
        QVERIFY(writeFile(update + "update.dat",
                          ("[PELORIN]\r\n2026.12.12\r\nlibPelorinOutlook.so/2.1///" +
                           sha256(library_) + "\r\nfilter.dat/7/data//" + sha256(data_) +
                           "\r\nPelorinHelper/3//exe/" + sha256(helper_) + "\r\nemail.dat/1/\r\n")
                              .toUtf8()));
        QVERIFY(writeFile(update + "libPelorinOutlook.so", library_));
        QVERIFY(writeFile(update + "filter.dat", data_));
        QVERIFY(writeFile(update + "PelorinHelper", helper_));
        // The update manager finds no server: it only recovers and registers.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        noServer_ = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
        QVERIFY(platform::registry::writeString(platform::HKEY_CURRENT_USER, kSettingsKey,
                                                "Server_Address", noServer_.toStdString()));
        countFile_ = home_.filePath("fault-count");

        installOld();
        old_ = snapshot(program_.path());
        // One whole update, counted.
        const Run whole = runUpdater({{"PELORIN_FAULT_COUNT_FILE", countFile_}});
        QCOMPARE(whole.output, QStringLiteral("업데이트를 완료했습니다."));
        new_ = snapshot(program_.path());
        QCOMPARE(new_["libPelorinOutlook.so"], library_);
        QCOMPARE(new_["data/filter.dat"], data_);
        QCOMPARE(new_["PelorinHelper"], helper_);
        QCOMPARE(new_["update.dat"],
                 QByteArray("libPelorinOutlook.so/2.1\r\nfilter.dat/7\r\nPelorinHelper/3\r\n"
                            "email.dat/1\r\n"));
        QCOMPARE(new_[" Update"], QByteArray("2026.12.12"));
        // The new program is the one added entry, so nothing else, such as a Temp folder, was left
        // behind.
        QCOMPARE(new_.size(), old_.size() + 1);
    }

    void killAtEveryStepLeavesWhollyOldOrWhollyNew() {
        QFile count(countFile_);
        QVERIFY(count.open(QIODevice::ReadOnly));
        const int steps = count.readAll().split(' ').value(0).toInt();
        // More than ten steps shows the shim was loaded and counting at all.
        QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
        int kills = 0, oldEnds = 0, newEnds = 0;
        // Each step three times: the updater opened again, the update
        // manager at log-on, and a next start (either) itself killed part of
        // the way and started once more.
        for (int round = 0; round < 3; ++round) {
            for (int step = 1; step <= steps; ++step) {
                installOld();
                const Run killed = runUpdater({{"PELORIN_FAULT_KILL_AT", QString::number(step)}});
                // A kill point past the calls this run made leaves the run whole; it is skipped
                // and counts toward neither outcome.
                if (!killed.killed) continue;  // this run made fewer calls
                ++kills;
                // Round 0 recovers with the updater, round 1 with the manager, round 2 alternates:
                // even steps the manager, odd ones the updater.
                const bool byManager = round == 1 || (round == 2 && step % 2 == 0);
                if (round == 2) {
                    const QMap<QString, QString> killNext{
                        {"PELORIN_FAULT_KILL_AT", QString::number(step % 11 + 1)}};
                    const Run next = byManager ? runManager(killNext) : runUpdater(killNext, true);
                    if (next.killed) ++kills;
                }
                // The last start, with no faults, must end cleanly and leave the folder wholly old
                // or wholly new.
                const Run next = byManager ? runManager({}) : runUpdater({}, true);
                QVERIFY(!next.killed && next.exitCode == 0);
                const QString state = judge();
                QVERIFY2(state == "old" || state == "new",
                         qPrintable(QString("killed at step %1 of %2, then %3:\n%4")
                                        .arg(step)
                                        .arg(steps)
                                        .arg(byManager ? "update manager" : "updater")
                                        .arg(state)));
                (state == "old" ? oldEnds : newEnds)++;
            }
        }
        qInfo("%d kills: %d ended old, %d new", kills, oldEnds, newEnds);
        // At most one first kill per step and round gives 3 × steps; any step skipped must be made
        // up by round-two kills of the next start.
        QVERIFY(kills >= 3 * steps);
        // Both outcomes must occur, so the kill points reach both before and after the point at
        // which the install takes effect.
        QVERIFY(oldEnds > 0 && newEnds > 0);
    }

    void failedRenameLeavesWhollyOldOrWhollyNew() {
        QFile count(countFile_);
        QVERIFY(count.open(QIODevice::ReadOnly));
        // The second number is the renames; trimmed so the trailing newline does not stop it from
        // reading as a number.
        const int renames = count.readAll().trimmed().split(' ').value(1).toInt();
        QVERIFY(renames >= 5);
        int oldEnds = 0;
        for (int n = 1; n <= renames; ++n) {
            installOld();
            const Run failed = runUpdater({{"PELORIN_FAULT_FAIL_RENAME", QString::number(n)}});
            // A failed rename must not end the driver abnormally; the scripted box answers Cancel
            // to a failed copy.
            QVERIFY(!failed.killed && failed.exitCode == 0);
            if (failed.output == QStringLiteral("파일을 복사할 수 없었습니다.")) {
                // Refused and cancelled: old throughout, already now.
                QCOMPARE(judge(), QStringLiteral("old"));
                ++oldEnds;
            }
            // The manager's start must then recover whatever the failed rename left.
            QVERIFY(!runManager({}).killed);
            const QString state = judge();
            QVERIFY2(state == "old" || state == "new",
                     qPrintable(QString("rename %1 of %2 failed (%3):\n%4")
                                    .arg(n)
                                    .arg(renames)
                                    .arg(failed.output)
                                    .arg(state)));
        }
        // At least three of the failed renames must end in that refusal rather than a later
        // recovery.
        QVERIFY(oldEnds >= 3);
    }

    // Resetting the peer ends the server process before the temporary folders are removed.
    void cleanupTestCase() { server_.reset(); }
};

QTEST_MAIN(InstallInterruptTest)
#include "install_interrupt_qtest.moc"
