// The add-in's list files in the mail-client program when the disk or the
// files fail. Damaged lists at start (garbage after valid records, a record
// cut in the middle) are kept aside, named in a box, and their valid records
// used and written back. A disk that fills up under the add-in's folder and
// the registry keeps every file the shut-down writes (the lists, "warn.dat",
// "folder.lst", the registry's hive) byte for byte as it was; the saves of
// the warning page's OK, and those of the quit, that fail are each told in
// one box naming every file and the registry with the cause. A home made
// read-only is told the same way with its own cause.
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/new_mail_queue.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/settings/settings_pages.h"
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

const QString kRegistryLine =
    QStringLiteral("펠로린 설정을 레지스트리에 저장하는데 에러가 발생했습니다.");

// A small tmpfs mounted over a folder, holding the folder's files as they
// were; it can be filled to its last byte or made read-only, and goes with
// the object (the folder then shows what it held before).
struct SmallDisk {
    explicit SmallDisk(const QString& dir) : folder(dir) {
        QDir().mkpath(folder);
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            files[name] = readAll(folder + u'/' + name);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0) {
            problem = QStringLiteral("cannot mount a tmpfs on %1: %2")
                          .arg(folder, QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        mounted = true;
        for (const auto& [name, bytes] : files) {
            QFile file(folder + u'/' + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                problem = QStringLiteral("cannot copy %1 back").arg(name);
        }
    }
    ~SmallDisk() {
        if (mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    bool fill() const {
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        return true;
    }
    bool makeReadOnly() const {
        return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    QString folder;
    QString problem;
    bool mounted = false;
};

}  // namespace

class ListFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedListsAreKeptAsideAndTheirValidRecordsUsed();
    void failedSavesAreToldInOneBoxWithTheirCause_data();
    void failedSavesAreToldInOneBoxWithTheirCause();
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

    // The line of a file's failed save in the box.
    QString fileLine(const char* name, const QString& cause) const {
        return home->file(QString::fromLatin1(name)) + kSaveError + u' ' + cause;
    }
    // What the add-in's saves write: its files and the registry's hive.
    std::map<QString, QByteArray> savedFiles() const {
        std::map<QString, QByteArray> files;
        for (const char* name : {"email.dat", "filter.dat", "warn.dat", "folder.lst"})
            files[QString::fromLatin1(name)] = readAll(home->file(QString::fromLatin1(name)));
        files[QStringLiteral("HKCU.reg")] =
            readAll(home->path() + QStringLiteral("/registry/HKCU.reg"));
        return files;
    }
    // `action` shows exactly one box, holding these lines.
    void expectOneBox(const QStringList& lines, const std::function<void()>& action) {
        const QString text = lines.join(QStringLiteral("\r\n\r\n"));
        const size_t shown = boxes->shown().size();
        boxes->expect(gui::vbOK, text);
        action();
        QCOMPARE(boxes->failures().join('\n'), QString());
        QCOMPARE(boxes->shown().size(), shown + 1);
        QCOMPARE(boxes->shown().back().prompt, text);
    }

    std::unique_ptr<Home> home;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::unique_ptr<mailclient::app::ClientProgram> program;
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

void ListFilesTest::failedSavesAreToldInOneBoxWithTheirCause_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << false << QStringLiteral("디스크 공간이 부족합니다.");
    // Root writes past permission bits: a file system remounted read-only
    // refuses it too.
    QTest::newRow("read-only") << true << QStringLiteral("권한이 없습니다.");
}

void ListFilesTest::failedSavesAreToldInOneBoxWithTheirCause() {
    QFETCH(bool, readOnly);
    QFETCH(QString, cause);
    if (::geteuid() != 0) QSKIP("small file systems mounted over the home's folders need root");
    home = std::make_unique<Home>();
    // The add-in's folder and the registry each move onto a file system of
    // their own that can be filled or made read-only.
    SmallDisk app(home->appDir());
    SmallDisk registry(home->path() + QStringLiteral("/registry"));
    if (!app.problem.isEmpty() || !registry.problem.isEmpty())
        QSKIP(qPrintable(app.problem + registry.problem));

    startClient();
    const std::map<QString, QByteArray> before = savedFiles();
    // Changes that the quit would write.
    QVERIFY(engine::UserEmailList->AddEmailData(QStringLiteral("new@friend.example"), 1, 0) > 0);
    engine::UserFilterList->SetCountByNumber(0, 5);
    engine::Option_Spam_Read = engine::Option_Spam_Read ? vb::False : vb::True;

    for (const SmallDisk* disk : {&app, &registry})
        QVERIFY(readOnly ? disk->makeReadOnly() : disk->fill());
    // The warning page's OK writes its values and its text at once: both
    // fail, and are told in one box.
    auto* page = settings::LoadPage(QStringLiteral("M_Option_Warn"));
    page->findChild<QLineEdit*>(QStringLiteral("tbSubject"))->setText(QStringLiteral("새 제목"));
    expectOneBox({kRegistryLine + u' ' + cause, fileLine("warn.dat", cause)},
                 [&] { QMetaObject::invokeMethod(page, "cmdOK_Click"); });

    // The quit: every file and the registry in one box, each with its cause.
    expectOneBox(
        {fileLine("email.dat", cause), fileLine("filter.dat", cause), kRegistryLine + u' ' + cause,
         fileLine("warn.dat", cause), fileLine("folder.lst", cause)},
        [&] { stopClient(); });

    // Every file as it was, and no half-written new file beside them.
    QCOMPARE(savedFiles(), before);
    QCOMPARE(QDir(home->appDir()).entryList({QStringLiteral("*.new*")}, QDir::Files),
             QStringList());
    QCOMPARE(QDir(registry.folder).entryList({QStringLiteral("*.tmp*")}, QDir::Files),
             QStringList());
}

void ListFilesTest::cleanupTestCase() {
    program.reset();
    boxes.reset();
    home.reset();
}

QTEST_MAIN(ListFilesTest)
#include "e2e_list_files_qtest.moc"
