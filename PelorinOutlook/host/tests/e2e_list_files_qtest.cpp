// The add-in's list files in the mail-client program when the disk or the
// files fail. Damaged lists at start (garbage after valid records, a record
// cut in the middle) are kept aside, named in a box, and their valid records
// used and written back. A disk that fills up before the client quits keeps
// every file the shut-down writes (the lists, "warn.dat", "folder.lst")
// byte for byte as it was, and each failed save is announced.
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtTest>
#include <map>
#include <memory>

#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "platform/gui/message_box_service.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 120000;
const QString kLoadError = QStringLiteral("파일을 로드하는데 에러가 발생했습니다.");
const QString kSaveError = QStringLiteral("파일을 저장하는데 에러가 발생했습니다.");
constexpr int kEmailRecord = 109;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The same bytes on every run: what a torn write or a foreign program leaves.
QByteArray garbage(int size) {
    QByteArray bytes(size, '\0');
    uint32_t state = 2463534242u;
    for (char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

QStringList keptAside(const QString& dir, const QString& name) {
    return QDir(dir).entryList({name + QStringLiteral(".damaged-*")}, QDir::Files);
}

}  // namespace

class ListFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedListsAreKeptAsideAndTheirValidRecordsUsed();
    void aDiskFullAtQuitKeepsEveryFileAndSaysSo();
    void cleanupTestCase();

private:
    void startClient() {
        mailclient::app::ClientOptions options;
        options.home = home->path();
        options.headless = true;
        program = std::make_unique<mailclient::app::ClientProgram>(options, false);
        QVERIFY(program->start());
        QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
        QVERIFY(engine::UserEmailList && engine::UserFilterList);
        QTRY_VERIFY_WITH_TIMEOUT(
            !MainForm::instance().OldFilterTimer->isActive() && !host::MailQueueBusy(), kWaitMs);
    }
    void stopClient() {
        program->shutdown();
        QVERIFY(program->isShutDown());
        program.reset();
    }

    std::unique_ptr<Home> home;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::unique_ptr<mailclient::app::ClientProgram> program;
    bool mounted = false;
};

void ListFilesTest::initTestCase() {
    home = std::make_unique<Home>();
    boxes = std::make_unique<gui::ScriptedMessageBoxes>();
}

void ListFilesTest::damagedListsAreKeptAsideAndTheirValidRecordsUsed() {
    const QString emailPath = home->file(QStringLiteral("email.dat"));
    const QString filterPath = home->file(QStringLiteral("filter.dat"));
    // The home's lists: two addresses, and a block rule followed by a pass rule.
    const QByteArray validEmails = readAll(emailPath);
    const QByteArray validRules = readAll(filterPath);
    const int ruleSize = 579;
    QCOMPARE(validRules.size(), 14 + 2 * ruleSize);
    QCOMPARE(validEmails.size(), 8 + 2 * kEmailRecord);
    const QByteArray damagedEmails = validEmails + garbage(30 * kEmailRecord);
    const QByteArray damagedRules = validRules.left(validRules.size() - 100);
    writeAll(emailPath, damagedEmails);
    writeAll(filterPath, damagedRules);

    boxes->expect(gui::vbOK, emailPath + kLoadError);
    boxes->expect(gui::vbOK, filterPath + kLoadError);
    startClient();

    // Only the valid records are in the lists.
    QCOMPARE(int(engine::UserEmailList->DataCount()), 2);
    QCOMPARE(engine::UserEmailList->DataAt(0).Email, kSpammer);
    QCOMPARE(int(engine::UserFilterList->DataCount()), 1);
    QCOMPARE(engine::UserFilterList->DataAt(0).Word, kBlockWord);
    // The damaged files are kept aside, and each box names its copy.
    for (const auto& [name, bytes] :
         std::map<QString, QByteArray>{{QStringLiteral("email.dat"), damagedEmails},
                                       {QStringLiteral("filter.dat"), damagedRules}}) {
        const QStringList kept = keptAside(home->appDir(), name);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(home->appDir() + QLatin1Char('/') + kept[0]), bytes);
        const auto shown = std::find_if(
            boxes->shown().begin(), boxes->shown().end(),
            [&](const gui::ShownBox& box) { return box.prompt.startsWith(home->file(name)); });
        QVERIFY(shown != boxes->shown().end());
        QVERIFY2(shown->prompt.contains(kept[0]), qPrintable(shown->prompt));
        QVERIFY2(shown->prompt.contains(QStringLiteral("손상")), qPrintable(shown->prompt));
    }

    // The quit writes the valid records back, and nothing of the garbage.
    stopClient();
    QCOMPARE(readAll(emailPath), validEmails);
    QCOMPARE(readAll(filterPath), validRules.left(14 + ruleSize));
    QCOMPARE(boxes->failures().join('\n'), QString());
}

void ListFilesTest::aDiskFullAtQuitKeepsEveryFileAndSaysSo() {
    if (::geteuid() != 0)
        QSKIP("a full disk needs a small tmpfs mounted over the add-in's folder, which needs root");
    // The add-in's folder moves onto a file system of its own that can be filled.
    const QString app = home->appDir();
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(app).entryList(QDir::Files))
        files[name] = readAll(app + '/' + name);
    if (::mount("tmpfs", QFile::encodeName(app).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs on %1: %2")
                             .arg(app, QString::fromLocal8Bit(strerror(errno)))));
    mounted = true;
    for (const auto& [name, bytes] : files) writeAll(app + '/' + name, bytes);

    startClient();
    const QStringList written{QStringLiteral("email.dat"), QStringLiteral("filter.dat"),
                              QStringLiteral("warn.dat"), QStringLiteral("folder.lst")};
    std::map<QString, QByteArray> before;
    for (const QString& name : written) {
        before[name] = readAll(home->file(name));
        QVERIFY2(before[name] != "<missing>", qPrintable(name));
    }
    // Changes that the quit would write.
    QVERIFY(engine::UserEmailList->AddEmailData(QStringLiteral("new@friend.example"), 1, 0) > 0);
    engine::UserFilterList->SetCountByNumber(0, 5);

    // Fill the disk to its last byte.
    {
        QFile filler(app + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }
    // Each save says that it failed, in the order of the shut-down.
    boxes->expect(gui::vbOK, home->file(QStringLiteral("email.dat")) + kSaveError);
    boxes->expect(gui::vbOK, home->file(QStringLiteral("filter.dat")) + kSaveError);
    boxes->expect(gui::vbOK, home->file(QStringLiteral("warn.dat")) + kSaveError);
    boxes->expect(gui::vbOK, home->file(QStringLiteral("folder.lst")) + kSaveError);
    stopClient();

    for (const QString& name : written) QCOMPARE(readAll(home->file(name)), before[name]);
    // No half-written new file is left beside them.
    QCOMPARE(QDir(app).entryList({QStringLiteral("*.new*")}, QDir::Files), QStringList());
    QCOMPARE(boxes->failures().join('\n'), QString());
}

void ListFilesTest::cleanupTestCase() {
    program.reset();
    if (mounted) ::umount2(QFile::encodeName(home->appDir()).constData(), MNT_DETACH);
    boxes.reset();
    home.reset();
}

QTEST_MAIN(ListFilesTest)
#include "e2e_list_files_qtest.moc"
