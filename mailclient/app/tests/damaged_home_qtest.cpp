// The client program started on a home whose data is damaged or in use: a
// registry hive with a torn line or cut short, a profile database
// overwritten with garbage, another client running on the same home. The
// client says so in Korean (headless: on standard error), keeps the damaged
// file aside and goes on with what it could read; a second client ends.
#include "mailclient/app/addin_interface.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/mapi/profile_location.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"
#include "platform/testing/pictures.h"
#include "test_home.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <csignal>
#include <memory>
#include <optional>

using mailclient::app::testing::countOf;
using mailclient::app::testing::TestHome;
using mailclient::app::testing::waitForLogLine;

class DamagedHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void damagedHiveIsToldAndTheAddInStillLoads_data();
    void damagedHiveIsToldAndTheAddInStillLoads();
    void damagedProfileDatabaseIsRebuiltFromTheMailFolders();
    void secondClientOnTheSameHomeEnds();
    void secondHomeNamingTheSameProfileEnds_data();
    void secondHomeNamingTheSameProfileEnds();
    void onADisplayEachDamageIsShownInABoxOnce();
    void damageBoxesKeepPathsWholeAndTheStatusLineHasAll_data();
    void damageBoxesKeepPathsWholeAndTheStatusLineHasAll();
};

namespace {

const std::string kOptions = "Software\\Pelorin20\\Outlook";

std::unique_ptr<QProcess> startClient(const TestHome& home, const QString& quitAfter = "60") {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("PELORIN_MAIL_PROFILE"));
    client->setProcessEnvironment(env);
    client->start(QStringLiteral(CLIENT_PATH),
                  {QStringLiteral("--home"), home.path(), QStringLiteral("--headless"),
                   QStringLiteral("--quit-after"), quitAfter});
    return client;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList filesStartingWith(const QString& dir, const QString& prefix) {
    return QDir(dir).entryList({prefix + QLatin1Char('*')}, QDir::Files);
}

// A home with the test add-in, a torn line in its registry hive and garbage
// for its profile database.
void damageHiveAndProfile(TestHome& home) {
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    using namespace platform;
    QVERIFY(registry::writeDword(HKEY_CURRENT_USER, kOptions, "Option_Filter_Use", 1));
    const QString hive = home.path() + QStringLiteral("/registry/HKCU.reg");
    QByteArray bytes = readFile(hive);
    bytes.replace("\"Option_Filter_Use\"=dword:00000001", "\"Option_Filter_Use\"=dwo");
    writeFile(hive, bytes);
    writeFile(home.profilePath() + QStringLiteral("/profile.db"), QByteArray(8192, '#'));
}

// Where the label starts each line it shows of `text` (offsets in `text`).
QList<qsizetype> lineStarts(const QLabel& label, const QString& text) {
    QList<qsizetype> starts;
    const int width = label.contentsRect().width();
    qsizetype offset = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            starts << offset + line.textStart();
        }
        layout.endLayout();
        offset += paragraph.size() + 1;
    }
    return starts;
}

// The box shows its text whole, and each path in it on one line when it
// fits on one; a longer path breaks only after a '/'. Returns what is wrong.
QString pathWrappingProblems(QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return QStringLiteral("no label");
    const QString text = label->text();
    QString problems;
    if (text != box->text()) problems += QStringLiteral("the label lacks some text\n");
    if (label->heightForWidth(label->width()) > label->height())
        problems += QStringLiteral("the label is cut off below\n");
    const QList<qsizetype> starts = lineStarts(*label, text);
    const int width = label->contentsRect().width();
    static const QRegularExpression path(QStringLiteral("/[^\\s]+"));
    for (auto match = path.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        const bool fits = label->fontMetrics().horizontalAdvance(m.captured()) <= width;
        for (qsizetype start : starts)
            if (start > m.capturedStart() && start < m.capturedEnd() &&
                (fits || text[start - 1] != QLatin1Char('/')))
                problems += QStringLiteral("%1 is broken before \"%2\" (%3 px a line)\n")
                                .arg(m.captured(), text.mid(start, 12))
                                .arg(width);
    }
    return problems;
}

}  // namespace

void DamagedHomeTest::damagedHiveIsToldAndTheAddInStillLoads_data() {
    QTest::addColumn<QByteArray>("line");   // a line of the hive the damage is at
    QTest::addColumn<int>("how");           // 0 torn, 1 cut after the line, 2 cut inside it
    QTest::addColumn<bool>("optionKept");   // "Option_Filter_Use" still read
    QTest::addColumn<QString>("told");      // a part of the message
    QTest::addColumn<bool>("foundBefore");  // another program read the hive first
    const QByteArray option("\"Option_Filter_Use\"=dword:00000001");
    const QString lostLine = QStringLiteral("읽지 못한 설정 1줄을 잃었습니다");
    const QString lostAfterCut = QStringLiteral("뒤에 있던 설정은 잃었습니다");
    QTest::newRow("a torn line") << option << 0 << false << lostLine << false;
    QTest::newRow("a torn line another program found first")
        << option << 0 << false << lostLine << true;
    QTest::newRow("cut at a line end") << option << 1 << true << lostAfterCut << false;
    QTest::newRow("cut inside a line")
        << QByteArray("\"Option_Last\"=\"z\"") << 2 << true << lostAfterCut << false;
}

// The add-in's registration and every readable setting survive a damaged
// hive; the user is told what was lost and where the damaged file is.
void DamagedHomeTest::damagedHiveIsToldAndTheAddInStillLoads() {
    QFETCH(QByteArray, line);
    QFETCH(int, how);
    QFETCH(bool, optionKept);
    QFETCH(QString, told);
    QFETCH(bool, foundBefore);
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    using namespace platform;
    QVERIFY(registry::writeDword(HKEY_CURRENT_USER, kOptions, "Option_Filter_Use", 1));
    QVERIFY(registry::writeString(HKEY_CURRENT_USER, kOptions, "Option_Last", "z"));
    const QString hive = home.path() + QStringLiteral("/registry/HKCU.reg");
    QByteArray bytes = readFile(hive);
    const qsizetype at = bytes.indexOf(line + '\n');
    QVERIFY2(at > 0 && bytes.indexOf("Addins") < at, bytes.constData());
    if (how == 0)
        bytes.replace(at, line.size(), QByteArray("\"Option_Fi\0\0\0\0\0\0", 16));
    else
        bytes.truncate(at + (how == 1 ? line.size() + 1 : 9));
    writeFile(hive, bytes);
    // This test program reads the hive as the update manager at login would.
    if (foundBefore) QVERIFY(registry::readString(HKEY_CURRENT_USER, kOptions, "Option_Last"));

    auto client = startClient(home, QStringLiteral("3"));
    QVERIFY(client->waitForStarted());
    QVERIFY(client->waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(client->readAllStandardError());
    QCOMPARE(client->exitCode(), 0);
    QVERIFY2(countOf(home.log(), QStringLiteral("OnStartupComplete")) == 1, qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("설정 파일(레지스트리 HKCU)이 손상되어")) &&
                 errors.contains(told),
             qPrintable(errors));
    // Told once, with the place of the damaged file, which holds its bytes.
    QCOMPARE(errors.count(QStringLiteral("설정 파일(레지스트리 HKCU)이 손상되어")), 1);
    const QStringList kept = filesStartingWith(home.path() + QStringLiteral("/registry"),
                                               QStringLiteral("HKCU.reg.corrupt-"));
    QCOMPARE(kept.size(), 1);
    QVERIFY2(errors.contains(kept.first()), qPrintable(errors));
    QCOMPARE(readFile(home.path() + QStringLiteral("/registry/") + kept.first()), bytes);
    QCOMPARE(registry::readDword(HKEY_CURRENT_USER, kOptions, "Option_Filter_Use").has_value(),
             optionKept);
}

// A profile database overwritten with garbage: the client says the profile
// was damaged, keeps the database aside, lists the mail folders again and
// watches them (new mail reaches the add-in).
void DamagedHomeTest::damagedProfileDatabaseIsRebuiltFromTheMailFolders() {
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    QVERIFY(!home.deliverToInbox(QStringLiteral("손상 전에 온 메일")).isEmpty());
    const QString database = home.profilePath() + QStringLiteral("/profile.db");
    QByteArray garbage(qsizetype(QFileInfo(database).size()), '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 251);
    writeFile(database, garbage);

    auto client = startClient(home);
    QVERIFY(client->waitForStarted());
    QVERIFY2(waitForLogLine(home, QStringLiteral("OnStartupComplete"), 20000),
             qPrintable(home.log().join(QLatin1Char('\n'))));
    QVERIFY(!home.deliverToInbox(QStringLiteral("복구 뒤에 온 메일")).isEmpty());
    QVERIFY2(waitForLogLine(home, QStringLiteral("ItemAdd 복구 뒤에 온 메일")),
             qPrintable(home.log().join(QLatin1Char('\n'))));
    client->terminate();
    QVERIFY(client->waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(client->readAllStandardError());
    QCOMPARE(client->exitCode(), 0);
    QVERIFY2(errors.contains(QStringLiteral("메일 프로필이 손상되었습니다")) &&
                 errors.contains(QStringLiteral("메일 1통의 목록을 다시 만들었습니다")) &&
                 errors.contains(QStringLiteral("메일 폴더 4개를 지켜봅니다")),
             qPrintable(errors));
    const QStringList kept =
        filesStartingWith(home.profilePath(), QStringLiteral("profile.db.damaged-"));
    QCOMPARE(kept.size(), 1);
    QVERIFY2(errors.contains(kept.first()), qPrintable(errors));
    QCOMPARE(readFile(home.profilePath() + QLatin1Char('/') + kept.first()), garbage);
}

// A second client on the same home ends at once, saying that one runs, while
// the first goes on; once the first is killed, a new one starts.
void DamagedHomeTest::secondClientOnTheSameHomeEnds() {
    TestHome home;
    home.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    auto first = startClient(home);
    QVERIFY(first->waitForStarted());
    QVERIFY(waitForLogLine(home, QStringLiteral("OnStartupComplete"), 20000));

    auto second = startClient(home);
    QVERIFY(second->waitForStarted());
    QVERIFY(second->waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 3);
    QVERIFY2(errors.contains(QStringLiteral("이미 실행 중입니다")) &&
                 errors.contains(QString::number(first->processId())),
             qPrintable(errors));
    // The second loaded no add-in and opened nothing.
    QCOMPARE(countOf(home.log(), QStringLiteral("OnConnection")), 1);
    QCOMPARE(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(30000));
    auto third = startClient(home, QStringLiteral("2"));
    QVERIFY(third->waitForStarted());
    QVERIFY(third->waitForFinished(30000));
    QVERIFY2(third->exitCode() == 0, third->readAllStandardError().constData());
    QCOMPARE(countOf(home.log(), QStringLiteral("OnStartupComplete")), 2);
}

void DamagedHomeTest::secondHomeNamingTheSameProfileEnds_data() {
    QTest::addColumn<QString>("spelling");  // how the second home names the first's profile
    QTest::newRow("the same path") << QStringLiteral("HOME/mail");
    QTest::newRow("through a symbolic link") << QStringLiteral("LINKS/link");
    QTest::newRow("through ..") << QStringLiteral("HOME/mail/../mail");
}

// Two homes whose registries name one mail profile: a client on the second
// ends, saying which client uses the profile, while the first goes on
// judging its mail; the profile tool still imports into it meanwhile.
void DamagedHomeTest::secondHomeNamingTheSameProfileEnds() {
    QFETCH(QString, spelling);
    TestHome first;
    first.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    auto firstClient = startClient(first);
    QVERIFY(firstClient->waitForStarted());
    QVERIFY(waitForLogLine(first, QStringLiteral("OnStartupComplete"), 20000));

    TestHome second;  // its add-in logs to its own file
    second.registerAddIn(QStringLiteral("TestAddIn.Connect"), QStringLiteral(TEST_ADDIN_PATH));
    QTemporaryDir links;
    QVERIFY(QFile::link(first.profilePath(), links.path() + QStringLiteral("/link")));
    const QString named = QString(spelling)
                              .replace(QStringLiteral("HOME"), first.path())
                              .replace(QStringLiteral("LINKS"), links.path());
    QVERIFY(platform::registry::writeString(
        platform::HKEY_CURRENT_USER, mailclient::mapi::kProfileKey, mailclient::mapi::kProfileValue,
        platform::codepage::utf8ToCp949(named.toStdString())));

    auto secondClient = startClient(second, QStringLiteral("5"));
    QVERIFY(secondClient->waitForStarted());
    QVERIFY(secondClient->waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(secondClient->readAllStandardError());
    QCOMPARE(secondClient->exitStatus(), QProcess::NormalExit);
    QVERIFY2(secondClient->exitCode() == 3, qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("이 메일 프로필을 이미 사용 중입니다")) &&
                 errors.contains(QString::number(firstClient->processId())) &&
                 errors.contains(first.path()),
             qPrintable(errors));
    QCOMPARE(countOf(second.log(), QStringLiteral("OnConnection")), 0);
    QCOMPARE(firstClient->state(), QProcess::Running);

    // The first client still judges what arrives, and the profile tool is
    // not refused: it imports through the second home's spelling.
    QTemporaryDir mailDir;
    const QString mail = mailDir.path() + QStringLiteral("/one.eml");
    writeFile(mail,
              "From: a@example.net\nTo: me@pelorin.example\nSubject: imported meanwhile\n"
              "\nBody.\n");
    QProcess tool;
    tool.start(
        QStringLiteral(PROFILE_TOOL_PATH),
        {QStringLiteral("import"), named, QString::fromUtf8(mailclient::store::kInboxName), mail});
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QVERIFY2(waitForLogLine(first, QStringLiteral("ItemAdd imported meanwhile")),
             qPrintable(first.log().join(QLatin1Char('\n'))));
    firstClient->terminate();
    QVERIFY(firstClient->waitForFinished(30000));
    QCOMPARE(firstClient->exitCode(), 0);
}

// With windows, the client shows what it found damaged in a box each, once.
void DamagedHomeTest::onADisplayEachDamageIsShownInABoxOnce() {
    TestHome home;
    damageHiveAndProfile(home);
    if (QTest::currentTestFailed()) return;

    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbOK, QStringLiteral("메일 프로필이 손상되었습니다"));
    boxes.expect(gui::vbOK, QStringLiteral("설정 파일(레지스트리 HKCU)이 손상되어"));
    mailclient::app::ClientOptions options;
    options.home = home.path();
    mailclient::app::ClientProgram program(options, /*windows=*/true);
    QSignalSpy started(&program, &mailclient::app::ClientProgram::started);
    QVERIFY(program.start());
    QVERIFY(started.wait(10000));
    QTRY_COMPARE(boxes.shown().size(), std::size_t(2));
    QTest::qWait(200);
    QCOMPARE(boxes.shown().size(), std::size_t(2));
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(QLatin1Char('\n'))));
    QCOMPARE(countOf(home.log(), QStringLiteral("OnConnection TestAddIn.Connect")), 1);
    program.shutdown();
}

void DamagedHomeTest::damageBoxesKeepPathsWholeAndTheStatusLineHasAll_data() {
    QTest::addColumn<QString>("folders");  // between the temporary folder and the home
    QTest::newRow("a short home") << QString();
    QTest::newRow("a home deep in a user's folders")
        << QStringLiteral("/hong.gildong/.local/share/pelorin_homes_for_testing");
}

// With windows, the damage boxes show their whole text with each path on a
// line of its own (broken after a '/' only when longer than a line); the
// status line shows the last of them shortened, its tool tip the whole text.
void DamagedHomeTest::damageBoxesKeepPathsWholeAndTheStatusLineHasAll() {
    QFETCH(QString, folders);
    // Names without a hyphen before letters, where a line may break as well
    // as after a '/': the test holds for any random part of the names.
    QTemporaryDir top(QDir::tempPath() + QStringLiteral("/pelorin.XXXXXX"));
    QVERIFY(QDir().mkpath(top.path() + folders));
    TestHome home(false, top.path() + folders);
    damageHiveAndProfile(home);
    if (QTest::currentTestFailed()) return;

    testsupport::ModalDialogDriver driver;
    QStringList shown;
    for (int i = 0; i < 2; ++i)
        driver.answerNext<QMessageBox>([&, i](QMessageBox* box) {
            testsupport::GrabPicture(box, QStringLiteral("client-damage-box-%1-%2")
                                              .arg(i)
                                              .arg(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('-')));
            const QString problems = pathWrappingProblems(box);
            if (!problems.isEmpty()) shown << QStringLiteral("PROBLEM ") + problems;
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    mailclient::app::ClientOptions options;
    options.home = home.path();
    mailclient::app::ClientProgram program(options, /*windows=*/true);
    QSignalSpy started(&program, &mailclient::app::ClientProgram::started);
    QVERIFY(program.start());
    QVERIFY(started.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(driver.answered(), 2, 10000);
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
    const QString all = shown.join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("PROBLEM ")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("메일 프로필이 손상되었습니다")) &&
                 all.contains(QStringLiteral("설정 파일(레지스트리 HKCU)이 손상되어")),
             qPrintable(all));

    // The status line: one line that fits the bar, the whole notice in its tool tip.
    auto* window = program.windows().front();
    QStatusBar* bar = window->statusBar();
    const QString hiveNotice = shown.last();
    window->showStatus(hiveNotice);
    QVERIFY2(bar->currentMessage().endsWith(QChar(0x2026)), qPrintable(bar->currentMessage()));
    QVERIFY(bar->fontMetrics().horizontalAdvance(bar->currentMessage()) <= bar->width());
    QCOMPARE(bar->toolTip(), hiveNotice);
    // A notice that names a folder looking like markup is that text in the
    // tip too, never a table to lay out.
    const QString folderNotice =
        QStringLiteral("<table><tr><td>광고 폴더를 읽지 못했습니다. ") + QString(200, u'가');
    window->showStatus(folderNotice);
    QCOMPARE(QTextDocumentFragment::fromHtml(bar->toolTip()).toPlainText(), folderNotice);
    window->showStatus(QStringLiteral("준비"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("준비"));
    QVERIFY(bar->toolTip().isEmpty());
    program.shutdown();
}

QTEST_MAIN(DamagedHomeTest)
#include "damaged_home_qtest.moc"
