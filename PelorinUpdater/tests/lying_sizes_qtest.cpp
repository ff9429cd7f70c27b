// An update against an https server of its own on 127.0.0.1 that lies about
// sizes, through the updater window in a process of its own: a size announced
// beyond any update file or no count at all, a body that runs past the size
// announced for it or never ends, files the disk has no room for. The updater
// ends by itself with the reason on its status line, its Temp folder never
// holds more of a file than was announced (or the largest file taken), its
// memory stays small, and nothing is installed.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinUpdater/tests/program_folder.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/testing/small_file_system.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";
// Bounds of a run that went wrong, far beyond a sound one: it is stopped
// there rather than fill the machine's memory or disk, or wait for ever.
constexpr int kWaitMs = 300000;
constexpr qint64 kStopMemoryKb = 1024 * 1024;
// A sound run's updater stays below this, whatever the server sends.
constexpr qint64 kMemoryLimitKb = 200 * 1024;
// The largest update file taken when none was announced.
constexpr qint64 kFileSizeLimit = qint64(256) * 1024 * 1024;
const QString kUpdatePath = QStringLiteral("/pelorin/pelorin20/outlook/update/");

using testprogram::randomBytes;
using testprogram::sha256;
using testprogram::writeFile;

// A kB figure of /proc/PID/status ("VmRSS", "VmHWM"); 0 once the process is gone.
qint64 statusKb(qint64 pid, const QByteArray& field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified().split(' ').value(0).toLongLong();
    return 0;
}

// What one run of the updater did, as seen from outside while it ran.
struct Watched {
    QString stopped;         // why the test ended the run, "" when it ended by itself
    QString status;          // its status line at the end
    qint64 largestFile = 0;  // the most bytes one file in the Temp folder held
    qint64 peakKb = 0;       // its largest resident memory
};

}  // namespace

class LyingSizesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;
    QTemporaryDir serverRoot_;
    std::unique_ptr<testpeer::TestCertificates> certificates_;
    std::unique_ptr<testpeer::Peer> server_;

    const QByteArray library_ = randomBytes(40000, 1);
    const QByteArray data_ = randomBytes(70000, 2);
    const QByteArray helper_ = randomBytes(3000, 3);

    QString base() const {
        return QStringLiteral("https://127.0.0.1:%1").arg(server_->port()) + kUpdatePath;
    }

    // The installed version 2026.01; the update brings a new library, a new
    // data file (without a digest in the list, so only its size vouches for
    // it) and a new program.
    void installOld(const QString& folder) {
        QVERIFY(writeFile(folder + "/libPelorinOutlook.so", "old library"));
        QVERIFY(writeFile(folder + "/data/filter.dat", "old data"));
        QVERIFY(writeFile(folder + "/update.dat", "libPelorinOutlook.so/2.0\r\nfilter.dat/6\r\n"));
        QVERIFY(platform::registry::writeString(platform::HKEY_CURRENT_USER, kSettingsKey, "Update",
                                                "2026.01"));
    }

    void setBehaviour(const QString& behaviour) {
        QVERIFY(writeFile(serverRoot_.filePath("behaviour.json"),
                          ("{\"" + kUpdatePath + "filter.dat\": \"" + behaviour + "\"}").toUtf8()));
        QFile::remove(serverRoot_.filePath("requests.log"));
    }

    // The update files the server was asked for with GET.
    QStringList filesFetched() const {
        QFile log(serverRoot_.filePath("requests.log"));
        QStringList files;
        if (!log.open(QIODevice::ReadOnly)) return files;
        for (const QString& line : QString::fromUtf8(log.readAll()).split('\n'))
            if (line.startsWith("GET ") && !line.endsWith("/update.dat"))
                files << QFileInfo(line.mid(4)).fileName();
        return files;
    }

    // Runs the updater on `folder` against the update folder at `address` and
    // presses its start button, watching its memory and its Temp folder;
    // stops it when either runs away.
    Watched runUpdater(const QString& folder, const QString& address, qint64 tempBound) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELORIN_HOME", home_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(DRIVER_PATH, {folder, address, certificates_->caPath()});
        Watched w;
        if (!p.waitForStarted(30000)) {
            w.stopped = "did not start";
            return w;
        }
        const qint64 pid = p.processId();
        QElapsedTimer clock;
        clock.start();
        while (!p.waitForFinished(20)) {
            w.peakKb = std::max(w.peakKb, statusKb(pid, "VmHWM"));
            QDirIterator it(folder + "/Temp", QDir::Files | QDir::Hidden);
            while (it.hasNext())
                w.largestFile = std::max(w.largestFile, QFileInfo(it.next()).size());
            if (statusKb(pid, "VmRSS") > kStopMemoryKb)
                w.stopped = "its memory passed 1 GiB";
            else if (w.largestFile > tempBound)
                w.stopped = QStringLiteral("a file in Temp passed %1 bytes").arg(tempBound);
            else if (clock.elapsed() > kWaitMs)
                w.stopped = "it did not end";
            if (!w.stopped.isEmpty()) {
                p.kill();
                p.waitForFinished();
                return w;
            }
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) w.stopped = "it failed";
        w.status = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return w;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home_.isValid() && serverRoot_.isValid());
        platform::paths::setHome(home_.path().toStdString());
        certificates_ = std::make_unique<testpeer::TestCertificates>();
        QVERIFY2(certificates_->ok(), "openssl could not make the test certificates");
        server_ = testpeer::startHttpsPeer("https_peer.py", serverRoot_.path(), *certificates_);
        QVERIFY(server_->port() != 0);
        const QString update = serverRoot_.filePath(kUpdatePath.mid(1));
        QVERIFY(
            writeFile(update + "update.dat",
                      ("[PELORIN]\r\n2026.12.12\r\nlibPelorinOutlook.so/2.1///" + sha256(library_) +
                       "\r\nfilter.dat/7/data\r\nPelorinHelper/3//exe/" + sha256(helper_) + "\r\n")
                          .toUtf8()));
        QVERIFY(writeFile(update + "libPelorinOutlook.so", library_));
        QVERIFY(writeFile(update + "filter.dat", data_));
        QVERIFY(writeFile(update + "PelorinHelper", helper_));
    }

    void lyingSizesInstallNothing_data() {
        QTest::addColumn<QString>("behaviour");  // of filter.dat, see https_peer.py
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fetched");      // whether filter.dat was asked for at all
        QTest::addColumn<qint64>("tempBound");  // the most of one file the Temp folder may hold
        const QString tooLarge = QStringLiteral(
            "filter.dat파일의 크기(1,000,000,000,000,000 bytes)가 너무 커서 받지 않았습니다.");
        const QString noSize = QStringLiteral("총 파일 크기를 측정하는데 실패했습니다");
        const QString failed = QStringLiteral("filter.dat파일을 다운로드 하지 못했습니다.");
        const qint64 announced = data_.size();
        QTest::newRow("HEAD of 10^15, a body of that length")
            << "head-size:1000000000000000+endless-length:1000000000000000" << tooLarge << false
            << qint64(0);
        QTest::newRow("HEAD of 10^15, an endless chunked body")
            << "head-size:1000000000000000+endless" << tooLarge << false << qint64(0);
        QTest::newRow("HEAD of a count beyond 63 bits")
            << "head-size:99999999999999999999" << noSize << false << qint64(0);
        QTest::newRow("HEAD of a negative size") << "head-size:-5" << noSize << false << qint64(0);
        QTest::newRow("endless chunked body past the size announced")
            << "endless" << failed << true << announced;
        QTest::newRow("GET announcing 10^15 past the size announced")
            << "endless-length:1000000000000000" << failed << true << announced;
        QTest::newRow("no size announced, a GET beyond the largest file")
            << "head-nolength+endless-length:300000000" << failed << true << kFileSizeLimit;
        QTest::newRow("no size announced, an endless chunked body")
            << "head-nolength+endless" << failed << true << kFileSizeLimit;
    }

    void lyingSizesInstallNothing() {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        QFETCH(bool, fetched);
        QFETCH(qint64, tempBound);
        QTemporaryDir program;
        installOld(program.path());
        const testprogram::Snapshot old = testprogram::snapshot(program.path());
        setBehaviour(behaviour);

        const Watched w = runUpdater(program.path(), base(), tempBound);

        QVERIFY2(w.stopped.isEmpty(), qPrintable("the updater was stopped: " + w.stopped));
        QCOMPARE(w.status, status);
        QVERIFY2(w.peakKb < kMemoryLimitKb, qPrintable(QString("%1 KiB").arg(w.peakKb)));
        QCOMPARE(filesFetched().contains("filter.dat"), fetched);
        if (!fetched) QCOMPARE(filesFetched(), QStringList());
        const testprogram::Snapshot now = testprogram::snapshot(program.path());
        QVERIFY2(now == old, qPrintable(testprogram::describe(now)));
        QVERIFY(!QFileInfo::exists(program.filePath("Temp")));
    }

    // The files and the install's copies of them would not fit: refused
    // before any file is fetched, not when the disk runs full half-way.
    void filesTheDiskHasNoRoomForAreRefusedFirst() {
        testsupport::SmallFileSystem disk(QStringLiteral("8m"));
        if (!disk.mounted()) QSKIP("needs root to mount a small tmpfs for the full disk");
        installOld(disk.path());
        const testprogram::Snapshot old = testprogram::snapshot(disk.path());
        // 5 MB fits once on the 8 MiB disk, but not twice (downloaded and installed).
        setBehaviour("head-size:5000000+endless");

        const Watched w = runUpdater(disk.path(), base(), 0);

        QVERIFY2(w.stopped.isEmpty(), qPrintable("the updater was stopped: " + w.stopped));
        QVERIFY2(w.status.startsWith(QStringLiteral(
                     "디스크 공간이 부족해 업데이트 파일을 받지 않았습니다. (필요한 공간 "
                     "10,086,000 bytes, 남은 공간 ")),
                 qPrintable(w.status));
        QCOMPARE(filesFetched(), QStringList());
        const testprogram::Snapshot now = testprogram::snapshot(disk.path());
        QVERIFY2(now == old, qPrintable(testprogram::describe(now)));
    }

    // A server that offers HTTP/2 sends the body as fast as it can, whatever
    // the updater has written out yet: the file still goes to disk as it
    // arrives, never whole into memory.
    void fileFromAFastServerGoesToDiskNotMemory() {
        QTemporaryDir root;
        const QString update = root.filePath(kUpdatePath.mid(1));
        QVERIFY(writeFile(update + "update.dat", "[PELORIN]\r\n2026.12.12\r\nbig.bin/2//\r\n"));
        QFile big(update + "big.bin");
        constexpr qint64 kBig = 200 * 1000 * 1000;
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kBig));
        big.close();
        const auto nginx = testpeer::startHttpsPeer("nginx_peer.py", root.path(), *certificates_);
        QVERIFY2(nginx->port() != 0, "nginx did not start (scripts/install-deps)");
        QTemporaryDir program;
        QVERIFY(writeFile(program.filePath("update.dat"), "big.bin/1\r\n"));

        const Watched w = runUpdater(
            program.path(), QStringLiteral("https://127.0.0.1:%1").arg(nginx->port()) + kUpdatePath,
            kBig);

        QVERIFY2(w.stopped.isEmpty(), qPrintable("the updater was stopped: " + w.stopped));
        QCOMPARE(w.status, QStringLiteral("업데이트를 완료했습니다."));
        QCOMPARE(QFileInfo(program.filePath("big.bin")).size(), kBig);
        QVERIFY2(w.peakKb < kMemoryLimitKb, qPrintable(QString("%1 KiB").arg(w.peakKb)));
    }

    void cleanupTestCase() { server_.reset(); }
};

QTEST_MAIN(LyingSizesTest)
#include "lying_sizes_qtest.moc"
