// The warning-mail page: it shows and stores the server, port, mail form,
// subject, text and include switch, and OK writes them (registry and
// "warn.dat") at once; the error format greys the own-text
// controls but keeps and stores their texts; a port box with letters warns
// on every change and keeps what was typed; the server test connects to a
// real SMTP server on 127.0.0.1 (aiosmtpd) through the native sender, with
// the boxes for success, a refused connection and a port that is no number,
// and stores nothing (a server refusing mail still accepts the connection,
// which is all the test checks); a silent server freezes neither the page
// nor the client.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "PelorinLibrary/smtp/tests/local_servers.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "PelorinOutlook/settings/warning_option_form.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::WarningOptionForm;
using namespace settingstest;

namespace {

const QString kNumbersOnly = QStringLiteral("숫자만 넣어주세요.");

// An SMTP server (aiosmtpd) on 127.0.0.1 that records what it receives.
class SmtpServer {
public:
    SmtpServer() {
        port = smtp_test::freePort();
        const std::string script = std::string(std::getenv("PELORIN_SOURCE_DIR")) +
                                   "/PelorinLibrary/smtp/tests/smtp_recorder.py";
        server = std::make_unique<smtp_test::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", script, "--port", std::to_string(port),
                                     "--wire", (dir.path() / "wire").string(), "--content",
                                     (dir.path() / "content").string()},
            dir.path() / "server.log");
        ready = server->waitForOutput("ready");
    }
    ~SmtpServer() { server->stop(false); }

    smtp_test::TempDir dir;
    std::unique_ptr<smtp_test::ChildProcess> server;
    int port = 0;
    bool ready = false;
};

struct Stored {
    QString smtp;
    int16_t port;
    int16_t form;
    QString subject, body;
    int16_t inner;
};

Stored stored() {
    return {engine::Option_Mail_Smtp, engine::Option_Mail_Port, engine::Option_Mail_Default,
            engine::WarnMailSubject,  engine::WarnMailBody,     engine::Option_Warn_Inner};
}

void store(const Stored& s) {
    engine::Option_Mail_Smtp = s.smtp;
    engine::Option_Mail_Port = s.port;
    engine::Option_Mail_Default = s.form;
    engine::WarnMailSubject = s.subject;
    engine::WarnMailBody = s.body;
    engine::Option_Warn_Inner = s.inner;
}

}  // namespace

class WarningOptionFormTest : public QObject {
    Q_OBJECT

    Stored saved_{};
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    // The home whose registry and "warn.dat" the page's OK writes.
    QTemporaryDir home_;

    WarningOptionForm* open() {
        return static_cast<WarningOptionForm*>(settings::LoadPage(QStringLiteral("M_Option_Warn")));
    }
    QLineEdit* edit(QWidget* page, const char* name) { return control<QLineEdit>(page, name); }
    // Runs the server test and waits until its result has been told (the
    // bound only keeps a test that never ends from hanging).
    void testServer(WarningOptionForm* page) {
        const size_t before = boxes->shown().size();
        press(page, "cmdConnect");
        QVERIFY(QTest::qWaitFor([&] { return boxes->shown().size() > before; }, 120000));
        QVERIFY(page->isEnabled());
    }

private Q_SLOTS:
    void initTestCase() {
        testsupport::TestApplication();
        platform::paths::setHome(home_.path().toStdString());
        engine::WarnFilePath = home_.filePath(QStringLiteral("warn.dat"));
    }
    void init() {
        saved_ = stored();
        store({QStringLiteral("mail.example.com"), 587, 0, QStringLiteral("스팸 메일 경고"),
               QStringLiteral("광고 메일을 보내지 마세요.\r\n다시 보내면 신고합니다.\r\n"),
               vb::True});
        boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    }
    void cleanup() {
        gui::UnloadAllForms();
        letClosedPagesGo();
        QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join(u'\n')));
        boxes.reset();
        store(saved_);
    }

    void showsTheSettingsAndOkStoresWhatWasEdited() {
        WarningOptionForm* page = open();
        page->show();
        QCOMPARE(page->windowTitle(), QStringLiteral("경고메일설정"));
        QCOMPARE(edit(page, "tbSmtp")->text(), QStringLiteral("mail.example.com"));
        QCOMPARE(edit(page, "tbPort")->text(), QStringLiteral("587"));
        QVERIFY(control<QRadioButton>(page, "optWarn")->isChecked());
        QCOMPARE(edit(page, "tbSubject")->text(), QStringLiteral("스팸 메일 경고"));
        QVERIFY(control<QPlainTextEdit>(page, "tbContent")
                    ->toPlainText()
                    .contains(QStringLiteral("다시 보내면 신고합니다.")));
        QVERIFY(control<QCheckBox>(page, "cbInnerMail")->isChecked());
        QVERIFY(edit(page, "tbSubject")->isEnabled());
        testsupport::GrabPicture(page, QStringLiteral("settings_warning_option_form"));

        edit(page, "tbSmtp")->setText(QStringLiteral("smtp.example.org"));
        edit(page, "tbPort")->setText(QStringLiteral(" 2525 "));
        edit(page, "tbSubject")->setText(QStringLiteral("경고: 스팸 발송 중지"));
        control<QPlainTextEdit>(page, "tbContent")->setPlainText(QStringLiteral("그만 보내세요."));
        control<QCheckBox>(page, "cbInnerMail")->setChecked(false);
        page->cmdOK_Click();
        QCOMPARE(engine::Option_Mail_Smtp, QStringLiteral("smtp.example.org"));
        QCOMPARE(engine::Option_Mail_Port, int16_t(2525));
        QCOMPARE(engine::Option_Mail_Default, int16_t(0));
        QCOMPARE(engine::WarnMailSubject, QStringLiteral("경고: 스팸 발송 중지"));
        QCOMPARE(engine::WarnMailBody, QStringLiteral("그만 보내세요."));
        QCOMPARE(engine::Option_Warn_Inner, vb::False);
        // OK wrote them at once: the registry and "warn.dat" hold them.
        const auto stored = [](const char* name) {
            return platform::registry::readString(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                                  name);
        };
        QCOMPARE(stored("Option_Mail_Smtp"), std::optional<std::string>("smtp.example.org"));
        QCOMPARE(platform::registry::readDword(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                               "Option_Mail_Port"),
                 std::optional<platform::DWORD>(2525));
        QFile warn(engine::WarnFilePath);
        QVERIFY(warn.open(QIODevice::ReadOnly));
        QCOMPARE(warn.readAll(), QByteArray::fromStdString(platform::codepage::utf8ToCp949(
                                     "경고: 스팸 발송 중지\r\n그만 보내세요.\r\n")));
    }

    // The text as the file holds it (CR LF line ends, an empty line inside
    // and at the end) survives rounds of a start (load), the page opened and
    // confirmed unchanged, and a shut-down (save) byte for byte.
    void anUnchangedTextKeepsWarnDatByteForByte() {
        QTemporaryDir dir;
        const QString savedPath = engine::WarnFilePath;
        engine::WarnFilePath = dir.filePath(QStringLiteral("warn.dat"));
        const QByteArray original = QByteArray::fromStdString(platform::codepage::utf8ToCp949(
            "스팸 메일 경고\r\n광고 메일을 보내지 마세요.\r\n\r\n다시 보내면 신고합니다.\r\n"
            "\r\n"));
        {
            QFile file(engine::WarnFilePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(original);
        }
        const auto fileBytes = [&] {
            QFile file(engine::WarnFilePath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        engine::LoadWarnMailOptions();
        for (int round = 1; round <= 10; ++round) {
            WarningOptionForm* page = open();
            page->show();
            press(page, "cmdOK");
            letClosedPagesGo();
            engine::SaveWarnMailOptions();
            QVERIFY2(fileBytes() == original,
                     qPrintable(QStringLiteral("round %1: %2")
                                    .arg(round)
                                    .arg(QString::fromLatin1(fileBytes().toPercentEncoding()))));
            engine::LoadWarnMailOptions();
        }
        engine::WarnFilePath = savedPath;
    }

    // Lines typed in the box are stored with the file's CR LF line ends.
    void editedLinesAreStoredWithCrLf() {
        WarningOptionForm* page = open();
        control<QPlainTextEdit>(page, "tbContent")
            ->setPlainText(QStringLiteral("첫째 줄\n\n셋째 줄\n"));
        page->cmdOK_Click();
        QCOMPARE(engine::WarnMailBody, QStringLiteral("첫째 줄\r\n\r\n셋째 줄\r\n"));
    }

    void theErrorFormGreysTheOwnTextButKeepsAndStoresIt() {
        WarningOptionForm* page = open();
        page->show();
        QTest::mouseClick(control<QRadioButton>(page, "optError"), Qt::LeftButton, {},
                          QPoint(8, 8));
        for (const char* name : {"tbSubject", "tbContent", "cbInnerMail"})
            QVERIFY2(!control<QWidget>(page, name)->isEnabled(), name);
        QCOMPARE(edit(page, "tbSubject")->text(), QStringLiteral("스팸 메일 경고"));
        testsupport::GrabPicture(page, QStringLiteral("settings_warning_option_form_error"));
        page->cmdOK_Click();
        QCOMPARE(engine::Option_Mail_Default, int16_t(1));
        QCOMPARE(engine::WarnMailSubject, QStringLiteral("스팸 메일 경고"));
        letClosedPagesGo();
        // Loaded with the error format, the controls start greyed.
        page = open();
        QVERIFY(control<QRadioButton>(page, "optError")->isChecked());
        QVERIFY(!edit(page, "tbSubject")->isEnabled());
    }

    void thePortBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("storedPort");
        QTest::newRow("blank keeps the stored port") << "" << 0 << 587;
        // Spaces are no number: each warns, and OK keeps the port as for a blank.
        QTest::newRow("spaces keep the stored port") << "   " << 3 << 587;
        QTest::newRow("a number") << "25" << 0 << 25;
        // Each typed letter warns; OK refuses the text and keeps the port.
        QTest::newRow("letters") << "2x" << 2 << 587;
        // A port above 32767 is kept by its 16 bits, as the sender reads it.
        QTest::newRow("a high port") << "40000" << 0 << int(int16_t(40000));
        QTest::newRow("no port number") << "70000" << 1 << 587;
    }
    void thePortBox() {
        QFETCH(QString, typed);
        QFETCH(int, warnings);
        QFETCH(int, storedPort);
        WarningOptionForm* page = open();
        page->show();
        QLineEdit* port = edit(page, "tbPort");
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Delete);
        for (int n = 0; n < warnings; ++n) boxes->expect(gui::vbOK, kNumbersOnly);
        QTest::keyClicks(port, typed);
        QCOMPARE(port->text(), typed);
        page->cmdOK_Click();
        QCOMPARE(int(boxes->shown().size()), warnings);
        for (const gui::ShownBox& box : boxes->shown()) {
            QCOMPARE(box.style, int(gui::vbOKOnly));
            QCOMPARE(box.title, QString());
        }
        QCOMPARE(engine::Option_Mail_Port, int16_t(storedPort));
        // A stored port opens again as typed.
        letClosedPagesGo();
        if (warnings == 0 && !typed.trimmed().isEmpty())
            QCOMPARE(edit(open(), "tbPort")->text(), typed.trimmed());
    }

    void theServerTestUsesTheBoxesAndStoresNothing() {
        SmtpServer server;
        QVERIFY(server.ready);
        WarningOptionForm* page = open();
        page->show();
        edit(page, "tbSmtp")->setText(QStringLiteral("127.0.0.1"));
        edit(page, "tbPort")->setText(QString::number(server.port));
        boxes->expect(gui::vbOK, QStringLiteral("서버 테스트에 성공했습니다."));
        testServer(page);

        // Nobody listens on a free port.
        edit(page, "tbPort")->setText(QString::number(smtp_test::freePort()));
        boxes->expect(gui::vbOK, QStringLiteral("서버에 접속할 수 없었습니다."));
        testServer(page);

        // A port that is not a number: the error box.
        boxes->expect(gui::vbOK, kNumbersOnly);
        edit(page, "tbPort")->setText(QStringLiteral("smtp"));
        boxes->expect(gui::vbOK, QStringLiteral("서버 테스트에 실패했습니다."));
        testServer(page);
        QCOMPARE(boxes->shown().back().style, int(gui::vbCritical));

        QCOMPARE(engine::Option_Mail_Smtp, QStringLiteral("mail.example.com"));
        QCOMPARE(engine::Option_Mail_Port, int16_t(587));
        for (size_t n = 0; n < 2; ++n) QCOMPARE(boxes->shown()[n].style, int(gui::vbOKOnly));
    }

    // The test only connects: postfix's smtp-sink refusing every mail (and
    // dropping the session at once) still passes it; the refusal shows when
    // a warning is sent.
    void aServerThatRefusesMailStillAcceptsTheConnection() {
        if (access("/usr/sbin/smtp-sink", X_OK) != 0) QSKIP("smtp-sink is not installed");
        smtp_test::TempDir dir;
        const int port = smtp_test::freePort();
        std::vector<std::string> argv = {"/usr/sbin/smtp-sink"};
        if (geteuid() == 0) argv.insert(argv.end(), {"-u", "nobody"});
        argv.insert(argv.end(),
                    {"-q", "CONNECT", "-f", "MAIL", "127.0.0.1:" + std::to_string(port), "10"});
        smtp_test::ChildProcess sink(argv, dir.path() / "sink.log");
        QVERIFY(sink.waitForPort(port));
        WarningOptionForm* page = open();
        page->show();
        edit(page, "tbSmtp")->setText(QStringLiteral("127.0.0.1"));
        edit(page, "tbPort")->setText(QString::number(port));
        boxes->expect(gui::vbOK, QStringLiteral("서버 테스트에 성공했습니다."));
        testServer(page);
        sink.stop(true);
    }

    // A server that accepts no connection: the test runs beside the
    // interface thread, so the click returns at once; the page takes no input
    // while it waits but the client's events go on (a timer keeps firing),
    // and the result is told when the connection fails.
    void aSilentServerFreezesNothing() {
        auto listener = std::make_unique<smtp_test::SilentListener>(0);
        listener->fillQueue();
        WarningOptionForm* page = open();
        page->show();
        edit(page, "tbSmtp")->setText(QStringLiteral("127.0.0.1"));
        edit(page, "tbPort")->setText(QString::number(listener->port()));
        int ticks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] { ++ticks; });
        beat.start(20);
        press(page, "cmdConnect");
        QVERIFY(!page->isEnabled());
        QVERIFY(boxes->shown().empty());
        QVERIFY(QTest::qWaitFor([&] { return ticks >= 10; }, 20000));
        QVERIFY(!page->isEnabled());

        // The listener goes: the waiting connection is refused.
        boxes->expect(gui::vbOK, QStringLiteral("서버에 접속할 수 없었습니다."));
        listener.reset();
        QVERIFY(QTest::qWaitFor([&] { return !boxes->shown().empty(); }, 120000));
        QVERIFY(page->isEnabled());
    }

    void keyboardReachesEveryControl() {
        WarningOptionForm* page = open();
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page));
        control<QWidget>(page, "MenuTree")->setFocus();
        QStringList reached;
        for (int n = 0; n < 12; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        // The mail-form pair is one stop (optWarn is chosen by the arrows).
        for (const char* name : {"tbSmtp", "tbPort", "cmdConnect", "optError", "tbSubject",
                                 "tbContent", "cbInnerMail", "cmdOK"})
            QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(reached.join(u' ')));
    }
};

QTEST_MAIN(WarningOptionFormTest)
#include "warning_option_form_qtest.moc"
