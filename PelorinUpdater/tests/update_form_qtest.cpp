// The updater window against an https server of its own on 127.0.0.1: files
// fetched, installed and recorded; failed, refused and cancelled updates that
// install nothing; a target that cannot be replaced; a picture of the window.
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <random>

#include "PelorinCommon/internet_transfer.h"
#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinControl/update_button.h"
#include "PelorinUpdater/update_form.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/markup_labels.h"

namespace {

// The title shown when the list could not be fetched. The refusal test appends its reason after a
// "\n".
const QString kListFailed = QStringLiteral("업데이트할 파일 목록을 다운로드 하지 못했습니다.");
// The key under which the recorded version "Update" lives. init writes "2026.01" there and
// updateValue reads it back.
constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";

// mt19937 with a fixed seed gives the same bytes on every run. Each 32-bit draw is cut to its low
// byte.
QByteArray randomBytes(int size, unsigned seed) {
    QByteArray bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Returns "<missing>" for a file that cannot be opened, so a comparison prints that marker rather
// than an empty value.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE in a void helper record the failure and return from the helper only. The
// caller goes on running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lowercase hex, 64 characters, in the form the list's digest field takes.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ru_maxrss is the peak resident size, in kilobytes on Linux. It never falls, so the difference
// between two readings shows how far the peak rose in between.
long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString updateValue() {
    const auto v =
        platform::registry::readString(platform::HKEY_CURRENT_USER, kSettingsKey, "Update");
    return v ? QString::fromStdString(*v) : QStringLiteral("<none>");
}

// Answers boxes from the script, after running what the test wants done
// while the box is up (the user closing the mail client before Retry).
class ActingBoxes : public gui::ScriptedMessageBoxes {
public:
    // Runs before the scripted answer is returned. The retry test uses it to clear the blocking
    // folder at the second box.
    std::function<void()> whileShown;
    int show(const gui::ShownBox& box, QWidget* parent) override {
        if (whileShown) whileShown();
        return ScriptedMessageBoxes::show(box, parent);
    }
};

}  // namespace

// The three peers live for the whole run. The program folder, the recorded version, the server's
// list and the scripted boxes are all rebuilt by init for every test.
class UpdateFormTest : public QObject {
    Q_OBJECT

private:
    // Given to platform::paths::setHome in initTestCase, for the whole run.
    QTemporaryDir home_;
    // All three peers serve this folder. The update files live under updateDir(), and
    // behaviour.json sits at its root.
    QTemporaryDir serverRoot_;
    std::unique_ptr<testpeer::TestCertificates> certificates_;
    std::unique_ptr<testpeer::TrustTestAuthority> trust_;
    std::unique_ptr<testpeer::Peer> server_;
    // Same content as server_, but under the rogue certificate. The refusal test expects its list
    // to be rejected.
    std::unique_ptr<testpeer::Peer> rogue_;
    std::unique_ptr<testpeer::Peer> plain_;  // http only
    // Recreated by init, so each test starts from its own folder. The previous folder is removed
    // when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<ActingBoxes> boxes_;
    // Paths the form asked to start, gathered by the StartProgram hook that makeForm installs.
    QStringList started_;

    // Library, data file in a sub-folder and program, as the server has them.
    const QByteArray library_ = randomBytes(3 * 1024 * 1024 + 17, 1);
    // Sizes: the library is 3*1024*1024+17 = 3,145,745 bytes, the data 70,000 and the program
    // 9,000. Together they make the 3,224,745 that the byte label and total bar must reach.
    // Distinct seeds keep the three contents different.
    const QByteArray data_ = randomBytes(70000, 2);
    const QByteArray program_bytes_ = randomBytes(9000, 3);
    // Short readable contents that differ from the served ones, so any file left old or made new
    // is easy to tell apart.
    const QByteArray oldLibrary_ = QByteArray("old library");
    const QByteArray oldData_ = QByteArray("old data");

    // The on-disk path mirrors the URL path that base() builds, so a file written here is what the
    // peers serve.
    QString updateDir() const { return serverRoot_.filePath("pelorin/pelorin20/outlook/update"); }
    // The trailing slash lets file names be appended directly. The scheme argument is how the
    // plain peer gets addressed with http.
    QString base(const testpeer::Peer& peer, const char* scheme = "https") const {
        return QStringLiteral("%1://127.0.0.1:%2/pelorin/pelorin20/outlook/update/")
            .arg(QLatin1String(scheme))
            .arg(peer.port());
    }
    QString installed(const QString& relative) const { return program_->filePath(relative); }

    // Maps request paths to behaviour names such as "get404" or "gated". init writes an empty
    // object, so every test starts with plain serving.
    void setBehaviour(const QJsonObject& behaviour) {
        writeFile(serverRoot_.filePath("behaviour.json"), QJsonDocument(behaviour).toJson());
    }

    // The server's list: three files newer than the installed ones, one kept.
    void publish(const QString& libraryDigest = QString()) {
        // Against init's local list, libPelorinOutlook.so goes from 2.0 to 2.1 with a digest,
        // filter.dat from 6 to 7 in folder "data" with no digest, and PelorinHelper is new with
        // kind EXE and a digest. email.dat stays at 1, which is why its served content is never
        // fetched. A libraryDigest argument publishes a digest other than the library's own.
        const QString list =
            "[PELORIN]\r\n2026.12.12\r\n// the add-in and its files\r\n"
            "libPelorinOutlook.so/2.1//" +
            QString("/") + (libraryDigest.isEmpty() ? sha256(library_) : libraryDigest) +
            "\r\nfilter.dat/7/data\r\n\r\nPelorinHelper/3//EXE/" + sha256(program_bytes_) +
            "\r\nemail.dat/1/\r\n";
        writeFile(updateDir() + "/update.dat", list.toUtf8());
        writeFile(updateDir() + "/libPelorinOutlook.so", library_);
        writeFile(updateDir() + "/filter.dat", data_);
        writeFile(updateDir() + "/PelorinHelper", program_bytes_);
        writeFile(updateDir() + "/email.dat", "never fetched");
    }

    // StartProgram is replaced so that nothing is actually run. The path is recorded and success
    // reported.
    std::unique_ptr<UpdateForm> makeForm(const QString& baseAddress) {
        auto form = std::make_unique<UpdateForm>(program_->path(), baseAddress);
        form->StartProgram = [this](const QString& path) {
            started_ << path;
            return true;
        };
        // Long enough for a loaded machine; the silent server's case shortens it.
        form->Transfer().RequestTimeout = 30;
        form->show();
        return form;
    }

    // Nothing installed, nothing recorded, nothing started.
    void verifyUntouched() {
        // These are exactly the contents init wrote, so any partial install shows up as a
        // mismatch.
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), oldLibrary_);
        QCOMPARE(readFile(installed("data/filter.dat")), oldData_);
        QVERIFY(!QFile::exists(installed("PelorinHelper")));
        QCOMPARE(readFile(installed("update.dat")),
                 QByteArray("libPelorinOutlook.so/2.0\r\nfilter.dat/6\r\nemail.dat/1\r\n"));
        QCOMPARE(updateValue(), QStringLiteral("2026.01"));
        QVERIFY(started_.isEmpty());
        // Only files at the top of the program folder are checked for leftover ".pelorin-new"
        // names.
        const QStringList left =
            QDir(program_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& name : left) QVERIFY2(!name.endsWith(".pelorin-new"), qPrintable(name));
    }

    // qFatal ends the whole run when a named control is missing, instead of handing a null pointer
    // to the caller.
    template <class T>
    static T* control(QWidget& form, const char* name) {
        T* widget = form.findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }

private Q_SLOTS:
    // All three peers run the same Python script over serverRoot_. The server and rogue peers get
    // different certificate pairs, and the plain one gets none, so it speaks http. trust_ makes
    // the test authority trusted. A port of 0 means a peer did not start.
    void initTestCase() {
        QVERIFY(home_.isValid() && serverRoot_.isValid());
        platform::paths::setHome(home_.path().toStdString());
        certificates_ = std::make_unique<testpeer::TestCertificates>();
        QVERIFY2(certificates_->ok(), "openssl could not make the test certificates");
        trust_ = std::make_unique<testpeer::TrustTestAuthority>(certificates_->caPath());
        const QString peer = testpeer::sourceDir() + "/PelorinCommon/tests/https_peer.py";
        server_ = std::make_unique<testpeer::Peer>(
            "/usr/bin/python3", QStringList{peer, serverRoot_.path(), certificates_->serverCert(),
                                            certificates_->serverKey()});
        rogue_ = std::make_unique<testpeer::Peer>(
            "/usr/bin/python3", QStringList{peer, serverRoot_.path(), certificates_->rogueCert(),
                                            certificates_->rogueKey()});
        plain_ = std::make_unique<testpeer::Peer>("/usr/bin/python3",
                                                  QStringList{peer, serverRoot_.path()});
        QVERIFY(server_->port() != 0 && rogue_->port() != 0 && plain_->port() != 0);
    }

    // Each test starts with library 2.0, filter 6 and email 1 installed and recorded, the version
    // "2026.01", the full list published and fresh scripted boxes.
    void init() {
        program_ = std::make_unique<QTemporaryDir>();
        writeFile(installed("libPelorinOutlook.so"), oldLibrary_);
        writeFile(installed("data/filter.dat"), oldData_);
        writeFile(installed("update.dat"),
                  "libPelorinOutlook.so/2.0\r\nfilter.dat/6\r\nemail.dat/1\r\n");
        QVERIFY(platform::registry::writeString(platform::HKEY_CURRENT_USER, kSettingsKey, "Update",
                                                "2026.01"));
        setBehaviour({});
        publish();
        started_.clear();
        boxes_ = std::make_unique<ActingBoxes>();
    }

    // failures() lists scripted box answers that did not match. Joining them and comparing with an
    // empty string prints them in a failure. The "gate" file is removed so it cannot carry over
    // into the next test.
    void cleanup() {
        QCOMPARE(boxes_->failures().join("\n"), QString());
        boxes_.reset();
        QFile::remove(serverRoot_.filePath("gate"));
    }

    // In the idle state close() is refused and the window stays up. The cancel button shows its
    // finish caption with Tag "1", and the start button is enabled.
    void showsItsControlsAndRefusesTheCloseBox() {
        auto form = makeForm(base(*server_));
        QCOMPARE(form->windowTitle(), QStringLiteral("펠로린 온라인필터 & 프로그램 업데이트"));
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("온라인 필터가 업데이트 됩니다 "));
        auto* cancel = control<PelorinControl::UpdateButton>(*form, "cmdCancel");
        QCOMPARE(cancel->Caption(), QStringLiteral("마침"));
        QCOMPARE(cancel->property("Tag").toString(), QStringLiteral("1"));
        QCOMPARE(control<PelorinControl::UpdateButton>(*form, "cmdStart")->Enabled(),
                 PelorinControl::UpdateButton::True);
        QVERIFY(QFileInfo(form->TempFolder()).isDir());
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QVERIFY(form->grab().save(QDir::currentPath() + "/updater-idle.png"));
        // From the keyboard: Tab reaches the buttons; Escape is "마침", which in
        // the idle state closes the window and removes its Temp folder.
        QApplication::setActiveWindow(form.get());
        // The window must be active before key clicks, or Tab and Escape would not reach its
        // widgets.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_Tab);
        // Which button gets focus from one Tab depends on where focus started, so either is
        // accepted.
        QVERIFY(QApplication::focusWidget() == control<QWidget>(*form, "cmdStart") ||
                QApplication::focusWidget() == cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(!QFileInfo::exists(form->TempFolder()));
    }

    // The grab fires only while the file bar is past half of a maximum above 1,000,000. Only the 3
    // MB library has such a maximum, so the picture is taken mid-download.
    void installsNewerFilesAndRecordsThem() {
        auto form = makeForm(base(*server_));
        auto* fileBar = control<QProgressBar>(*form, "pbFile");
        auto* totalBar = control<QProgressBar>(*form, "pbTotal");
        QList<int> fileValues, totalValues;
        connect(fileBar, &QProgressBar::valueChanged, this, [&](int v) { fileValues << v; });
        connect(totalBar, &QProgressBar::valueChanged, this, [&](int v) { totalValues << v; });
        bool grabbed = false;
        connect(fileBar, &QProgressBar::valueChanged, this, [&](int v) {
            if (!grabbed && v > fileBar->maximum() / 2 && fileBar->maximum() > 1000000) {
                grabbed = form->grab().save(QDir::currentPath() + "/updater-downloading.png");
            }
        });
        // The mail client has the library loaded (mapped): it keeps the old file.
        QFile inUse(installed("libPelorinOutlook.so"));
        QVERIFY(inUse.open(QIODevice::ReadOnly));
        const uchar* mapped = inUse.map(0, inUse.size());
        QVERIFY(mapped);

        // The checks right after this call rely on it returning only when the update has ended.
        form->cmdStart_Click();

        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("업데이트를 완료했습니다."));
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), library_);
        QCOMPARE(readFile(installed("data/filter.dat")), data_);
        QCOMPARE(readFile(installed("PelorinHelper")), program_bytes_);
        QVERIFY(QFileInfo(installed("PelorinHelper")).isExecutable());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(mapped), oldLibrary_.size()),
                 oldLibrary_);
        // The recorded list follows the remote order, and email.dat keeps version 1.
        QCOMPARE(readFile(installed("update.dat")),
                 QByteArray("libPelorinOutlook.so/2.1\r\nfilter.dat/7\r\nPelorinHelper/3\r\n"
                            "email.dat/1\r\n"));
        QCOMPARE(updateValue(), QStringLiteral("2026.12.12"));
        // Only the file listed with kind EXE is started.
        QCOMPARE(started_, QStringList{installed("PelorinHelper")});
        QCOMPARE(control<QLabel>(*form, "lbFileList")->text(), QStringLiteral(" 전체진행률 (3/3)"));
        const qint64 total = library_.size() + data_.size() + program_bytes_.size();
        // Worked: 3,145,745 + 70,000 + 9,000 = 3,224,745, which fits in an int.
        QCOMPARE(totalBar->maximum(), int(total));
        QCOMPARE(totalValues.last(), int(total));
        QVERIFY2(fileValues.size() > 100 && totalValues.size() > 100, "bars moved in steps");
        QVERIFY(std::is_sorted(totalValues.begin(), totalValues.end()));
        QCOMPARE(control<QLabel>(*form, "lbTotalBytes")->text(),
                 QStringLiteral("(3,224,745/3,224,745 bytes)"));
        QVERIFY(grabbed);
        auto* cancel = control<PelorinControl::UpdateButton>(*form, "cmdCancel");
        QCOMPARE(cancel->Caption(), QStringLiteral("마침"));
        QCOMPARE(control<PelorinControl::UpdateButton>(*form, "cmdStart")->Enabled(),
                 PelorinControl::UpdateButton::False);
        QVERIFY(form->grab().save(QDir::currentPath() + "/updater-finished.png"));

        // Pressed again: every version is now installed.
        control<PelorinControl::UpdateButton>(*form, "cmdStart")->setEnabled(true);
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("업데이트할 파일이 없습니다."));
        QCOMPARE(started_.size(), 1);
    }

    // Each row gives the server path, its behaviour and the expected title. "missing" fails at the
    // size measurement before any download, with a title of its own.
    void failedDownloadInstallsNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        const QString lib = "/pelorin/pelorin20/outlook/update/libPelorinOutlook.so";
        const QString data = "/pelorin/pelorin20/outlook/update/filter.dat";
        QTest::newRow("404 on the download") << data << "get404"
                                             << "filter.dat파일을 다운로드 하지 못했습니다.";
        QTest::newRow("connection dropped mid-file")
            << lib << "drop"
            << "libPelorinOutlook.so파일을 다운로드 하지 못했습니다.";
        QTest::newRow("server goes silent") << data << "silent"
                                            << "filter.dat파일을 다운로드 하지 못했습니다.";
        QTest::newRow("file missing on the server") << data << "missing"
                                                    << "총 파일 크기를 측정하는데 실패했습니다";
        QTest::newRow("file other than the list says")
            << lib << "changed"
            << "libPelorinOutlook.so파일이 목록에 적힌 내용과 달라 설치하지 않았습니다.";
    }

    void failedDownloadInstallsNothing() {
        QFETCH(QString, file);
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        // file.mid(1) drops the leading slash so filePath joins the path under the server root.
        // Flipping one bit at byte 1000 makes the served library differ from the digest the list
        // gives.
        if (behaviour == "missing") {
            QFile::remove(serverRoot_.filePath(file.mid(1)));
        } else if (behaviour == "changed") {
            QByteArray changed = library_;
            changed[1000] = char(changed[1000] ^ 1);
            writeFile(serverRoot_.filePath(file.mid(1)), changed);
        } else {
            setBehaviour({{file, behaviour}});
        }
        auto form = makeForm(base(*server_));
        // Shortened from 30 s so the silent case fails sooner.
        if (behaviour == "silent") form->Transfer().RequestTimeout = 5;
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(), status);
        verifyUntouched();
        // The failed file is not kept, not even in the Temp folder.
        QVERIFY(!QFile::exists(form->TempFolder() + "/" + QFileInfo(file).fileName()));
        // Back to idle: the user may try again or leave.
        QCOMPARE(control<PelorinControl::UpdateButton>(*form, "cmdStart")->Enabled(),
                 PelorinControl::UpdateButton::True);
        // Tag "1" is the idle state, as in the first test.
        QCOMPARE(
            control<PelorinControl::UpdateButton>(*form, "cmdCancel")->property("Tag").toString(),
            QStringLiteral("1"));
    }

    // A file name comes from the server's list: the window shows it as the
    // characters it is, never read as markup (where "&lt;" would show as "<").
    void fileNameThatLooksLikeMarkupIsShownAsText() {
        // If read as markup, "&lt;" and "&gt;" would show as "<" and ">". The title must carry the
        // name unchanged, and LabelsReadingMarkup must find no label that reads it as markup.
        const QString name = QStringLiteral("news&lt;1&gt;.dat");
        writeFile(updateDir() + "/update.dat",
                  ("[PELORIN]\r\n2026.12.12\r\n" + name + "/1/\r\n").toUtf8());
        writeFile(updateDir() + "/" + name, "news");
        setBehaviour({{"/pelorin/pelorin20/outlook/update/" + name, "get404"}});
        auto form = makeForm(base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 name + QStringLiteral("파일을 다운로드 하지 못했습니다."));
        QCOMPARE(testsupport::LabelsReadingMarkup(*form, name), QStringList());
        verifyUntouched();
    }

    // A reply counts only when its framing says it is whole and its length
    // matches the size the HEAD request announced; the file used has no
    // digest in the list, so nothing else would notice a missing half.
    void fileCutShortInstallsNothing_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("no length, closed without close_notify") << "cut-close";
        QTest::newRow("Content-Length of half the file") << "short-length";
        QTest::newRow("chunked without the last chunk") << "chunk-cut";
        QTest::newRow("HEAD size other than the body's") << "head-size:90000";
    }

    // filter.dat is listed with no digest, so only the framing and size checks can catch a short
    // body.
    void fileCutShortInstallsNothing() {
        QFETCH(QString, behaviour);
        const QString data = "/pelorin/pelorin20/outlook/update/filter.dat";
        setBehaviour({{data, behaviour}});
        auto form = makeForm(base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("filter.dat파일을 다운로드 하지 못했습니다."));
        verifyUntouched();
        QVERIFY(!QFile::exists(form->TempFolder() + "/filter.dat"));
    }

    // Whole files whose size only their framing tells: chunked, or without a
    // size announced by HEAD (taken up to the largest size of an update file).
    void fileFramedWithoutAnAnnouncedSizeIsInstalled_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("chunked with its last chunk") << "chunked";
        QTest::newRow("no size announced by HEAD") << "head-nolength";
        QTest::newRow("no size announced, chunked") << "head-nolength+chunked";
    }

    void fileFramedWithoutAnAnnouncedSizeIsInstalled() {
        QFETCH(QString, behaviour);
        setBehaviour({{"/pelorin/pelorin20/outlook/update/filter.dat", behaviour}});
        auto form = makeForm(base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("업데이트를 완료했습니다."));
        QCOMPARE(readFile(installed("data/filter.dat")), data_);
    }

    // The list's first half names no file: taken whole it would say that
    // nothing needs updating and record the new list version.
    void listCutShortRecordsNothing_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("no length, closed without close_notify") << "cut-close";
        QTest::newRow("chunked without the last chunk") << "chunk-cut";
    }

    void listCutShortRecordsNothing() {
        QFETCH(QString, behaviour);
        // The 400-dash comment fills the first half of the list, so a cut lands before the
        // filter.dat line.
        const QString list =
            "[PELORIN]\r\n2026.12.12\r\n//" + QString(400, u'-') + "\r\nfilter.dat/7/data\r\n";
        writeFile(updateDir() + "/update.dat", list.toUtf8());
        setBehaviour({{"/pelorin/pelorin20/outlook/update/update.dat", behaviour}});
        auto form = makeForm(base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(), kListFailed);
        verifyUntouched();
    }

    // A list that arrives 300 bytes every 5 seconds (500 s in all) fails at
    // the fetch's overall deadline, though no single wait is long.
    void slowListFailsAtItsDeadline() {
        writeFile(
            updateDir() + "/update.dat",
            "[PELORIN]\r\n2026.12.12\r\n//" + QByteArray(30000, '-') + "\r\nfilter.dat/7/data\r\n");
        // The number after "drip:" is the pause between pieces, in seconds.
        setBehaviour({{"/pelorin/pelorin20/outlook/update/update.dat", "drip:5"}});
        auto form = makeForm(base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(), kListFailed);
        verifyUntouched();
    }

    // A list or a version beyond any real one's size is refused, never
    // stored; the download stops at the list's limit, so memory stays small.
    void oversizedListOrVersionIsRefused_data() {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QByteArray>("list");
        // 300,000,000 bytes, well past the 100 MiB peak allowance checked below.
        QTest::newRow("300 MB list") << "huge:300000000" << QByteArray();
        QTest::newRow("300 MB list ended by a close") << "huge-close:300000000" << QByteArray();
        QTest::newRow("version of 5,000 characters")
            << ""
            << "[PELORIN]\r\n" + QByteArray(5000, '7') + "\r\nfilter.dat/7/data\r\n";
    }

    // The peak may rise by under 100 * 1024 KiB, so holding a 300 MB list whole would fail the
    // check.
    void oversizedListOrVersionIsRefused() {
        QFETCH(QString, behaviour);
        QFETCH(QByteArray, list);
        if (!list.isEmpty()) writeFile(updateDir() + "/update.dat", list);
        if (!behaviour.isEmpty())
            setBehaviour({{"/pelorin/pelorin20/outlook/update/update.dat", behaviour}});
        auto form = makeForm(base(*server_));
        // Read after the form is made, so its creation does not count against the allowance.
        const long peakBefore = peakMemoryKb();
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(), kListFailed);
        verifyUntouched();
        QVERIFY2(peakMemoryKb() - peakBefore < 100 * 1024,
                 qPrintable(QString::number(peakMemoryKb() - peakBefore) + " KiB more"));
    }

    void refusesAListFromAnUnverifiedPeer_data() {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("certificate of another authority")
            << "rogue"
            << "업데이트 서버의 인증서를 확인할 수 없어 연결을 끊었습니다.";
        // The redirect row has no extra reason, so only kListFailed is expected.
        QTest::newRow("redirected to plain http") << "redirect"
                                                  << "";
        QTest::newRow("plain http")
            << "http"
            << "보안 연결(https)이 아닌 주소에서는 업데이트 파일을 받지 않습니다.";
    }

    void refusesAListFromAnUnverifiedPeer() {
        QFETCH(QString, peer);
        QFETCH(QString, reason);
        // The man in the middle hands out a list naming a program of his own.
        writeFile(updateDir() + "/update.dat", "[PELORIN]\r\n9999\r\nPelorinHelper/9//exe\r\n");
        // The real server answers the list request with a redirect to the plain peer's http
        // address.
        if (peer == "redirect")
            setBehaviour({{"/pelorin/pelorin20/outlook/update/update.dat",
                           "redirect:" + base(*plain_, "http") + "update.dat"}});
        auto form = makeForm(peer == "rogue"  ? base(*rogue_)
                             : peer == "http" ? base(*plain_, "http")
                                              : base(*server_));
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 reason.isEmpty() ? kListFailed : kListFailed + "\n" + reason);
        verifyUntouched();
    }

    // "gated" holds the library download at the server. The first nonzero file bar value queues
    // the cancel click with a zero timer, so the click is handled by the event loop during the
    // download, not inside the signal. The box answered Yes confirms the cancel.
    void cancelHalfWayInstallsNothing() {
        setBehaviour({{"/pelorin/pelorin20/outlook/update/libPelorinOutlook.so", "gated"}});
        auto form = makeForm(base(*server_));
        auto* fileBar = control<QProgressBar>(*form, "pbFile");
        bool asked = false;
        connect(fileBar, &QProgressBar::valueChanged, this, [&](int v) {
            if (asked || v == 0) return;
            asked = true;
            // The user's click arrives while the download waits for the server.
            QTimer::singleShot(0, form.get(), [&] {
                boxes_->expect(gui::vbYes, "업데이트를 취소하시겠습니까?");
                Q_EMIT control<PelorinControl::UpdateButton>(*form, "cmdCancel")->Click();
            });
        });
        // Read before the run, since after the cancel the check is that this path is gone.
        const QString temp = form->TempFolder();
        form->cmdStart_Click();
        QVERIFY(asked);
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("업데이트를 취소했습니다."));
        QVERIFY(!form->isVisible());
        QVERIFY(!QFileInfo::exists(temp));
        verifyUntouched();
    }

    // A non-empty folder stands where the library goes. First the box is answered Cancel: the
    // update stops with the copy failure title, in an untitled Retry/Cancel box, and nothing
    // changes.
    void targetThatCannotBeReplacedAsksRetryOrCancel() {
        // Something in the way of the library that a rename cannot replace.
        QVERIFY(QFile::remove(installed("libPelorinOutlook.so")));
        QVERIFY(QDir().mkpath(installed("libPelorinOutlook.so/in-use")));
        const QString prompt =
            "파일을 복사하는데 실패했습니다. 아웃룩이 실행중이라면\r\n"
            "종료하신뒤 다시시도를 눌러주세요.";
        {
            auto form = makeForm(base(*server_));
            boxes_->expect(gui::vbCancel, prompt);
            form->cmdStart_Click();
            QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                     QStringLiteral("파일을 복사할 수 없었습니다."));
            QCOMPARE(boxes_->shown().back().title, QString());
            QCOMPARE(boxes_->shown().back().style, int(gui::vbRetryCancel));
            QCOMPARE(readFile(installed("data/filter.dat")), oldData_);
            QCOMPARE(updateValue(), QStringLiteral("2026.01"));
            QVERIFY(started_.isEmpty());
        }
        // Second try: the first box fails again, then the way is cleared and Retry works.
        auto form = makeForm(base(*server_));
        // Two Retry answers. whileShown removes the folder at the second box, so the second retry
        // succeeds.
        boxes_->expect(gui::vbRetry, prompt);
        boxes_->expect(gui::vbRetry, prompt);
        int shown = 0;
        boxes_->whileShown = [&] {
            if (++shown == 2) QDir(installed("libPelorinOutlook.so")).removeRecursively();
        };
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("업데이트를 완료했습니다."));
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), library_);
        QCOMPARE(updateValue(), QStringLiteral("2026.12.12"));
    }

    // filter.dat comes after the library in the list, so the library could have been replaced
    // first. It must still be old afterwards, and no ".pelorin-" or ".journal" entry may remain
    // anywhere below the program folder.
    void failedSecondReplacementLeavesEveryFileOld() {
        // The second file cannot be replaced; the first one could have been.
        QVERIFY(QFile::remove(installed("data/filter.dat")));
        QVERIFY(QDir().mkpath(installed("data/filter.dat/in-use")));
        auto form = makeForm(base(*server_));
        boxes_->expect(gui::vbCancel, "파일을 복사하는데 실패했습니다.");
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("파일을 복사할 수 없었습니다."));
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), oldLibrary_);
        QVERIFY(QFileInfo(installed("data/filter.dat/in-use")).isDir());
        QVERIFY(!QFile::exists(installed("PelorinHelper")));
        QCOMPARE(readFile(installed("update.dat")),
                 QByteArray("libPelorinOutlook.so/2.0\r\nfilter.dat/6\r\nemail.dat/1\r\n"));
        QCOMPARE(updateValue(), QStringLiteral("2026.01"));
        QVERIFY(started_.isEmpty());
        QDirIterator it(program_->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            QVERIFY2(!name.contains(".pelorin-") && !name.contains(".journal"), qPrintable(name));
        }
    }

    // "data" is a link to a folder outside the program folder. The update must fail with the copy
    // error and leave the linked folder holding only its old filter.dat.
    void folderLinkedOutOfTheProgramFolderIsNotWrittenThrough() {
        // The list's "data" folder is a link to a folder elsewhere.
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath("filter.dat"), oldData_);
        QVERIFY(QDir(installed("data")).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), installed("data")));
        auto form = makeForm(base(*server_));
        boxes_->expect(gui::vbCancel, "파일을 복사하는데 실패했습니다.");
        form->cmdStart_Click();
        QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                 QStringLiteral("파일을 복사할 수 없었습니다."));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"filter.dat"});
        QCOMPARE(readFile(elsewhere.filePath("filter.dat")), oldData_);
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), oldLibrary_);
        QCOMPARE(updateValue(), QStringLiteral("2026.01"));
    }

    // The form's TempFolder must be a real folder, not the link. After finishing, a link to other
    // is placed in it. Closing removes the Temp folder but must leave both linked folders'
    // contents as they were.
    void linkedTempFolderIsNeitherFollowedNorEmptied() {
        // The Temp folder's name is a link to a folder of the user's, and a
        // link in it points to another: neither is the updater's to empty.
        QTemporaryDir users;
        writeFile(users.filePath("letter.txt"), "keep me");
        writeFile(users.filePath("photos/1.jpg"), "photo");
        QTemporaryDir other;
        writeFile(other.filePath("notes.txt"), "keep me too");
        QVERIFY(QFile::link(users.path(), installed("Temp")));
        {
            auto form = makeForm(base(*server_));
            QVERIFY(QFileInfo(form->TempFolder()).isDir());
            QVERIFY(!QFileInfo(form->TempFolder()).isSymLink());
            form->cmdStart_Click();
            QCOMPARE(control<QLabel>(*form, "lbTitle")->text(),
                     QStringLiteral("업데이트를 완료했습니다."));
            QVERIFY(QFile::link(other.path(), form->TempFolder() + "/other"));
            // With the update finished, the cancel button acts as finish: it closes the window and
            // removes the Temp folder.
            Q_EMIT control<PelorinControl::UpdateButton>(*form, "cmdCancel")->Click();
            QVERIFY(!QFileInfo::exists(form->TempFolder()));
        }
        QCOMPARE(readFile(users.filePath("letter.txt")), QByteArray("keep me"));
        QCOMPARE(readFile(users.filePath("photos/1.jpg")), QByteArray("photo"));
        QCOMPARE(QDir(users.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"letter.txt", "photos"}));
        QCOMPARE(readFile(other.filePath("notes.txt")), QByteArray("keep me too"));
        QCOMPARE(readFile(installed("libPelorinOutlook.so")), library_);
    }

    // The peers are stopped before trust_ is released, the reverse of the order initTestCase made
    // them.
    void cleanupTestCase() {
        plain_.reset();
        rogue_.reset();
        server_.reset();
        trust_.reset();
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UpdateFormTest)
#include "update_form_qtest.moc"
