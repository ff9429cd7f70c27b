// The warning-mail road of the toolbar: the window filled for a real Korean
// spam mail, sent through the native library's SMTP sender to a real SMTP
// server (aiosmtpd) on 127.0.0.1, which records the bytes it received. The
// mail arrives exactly as composed, in UTF-8 since the spam's text has
// syllables outside EUC-KR; a refusing server gives the failure box and no
// mail; a line break in a header value sends no command of its own.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <memory>

#include "PelorinControl/pl_image_button.h"
#include "PelorinLibrary/smtp/tests/local_servers.h"
#include "PelorinOutlook/actions/selection_actions.h"
#include "PelorinOutlook/actions/tests/action_profile.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mail_item.h"
#include "platform/core/codepage.h"
#include "platform/gui/form_list.h"
#include "platform/testing/big_mail_file.h"
#include "platform/testing/memory_cap.h"
#include "platform/testing/test_support.h"

using actiontest::ActionProfile;
using forms::SendMailForm;
using PelorinControl::PLImageButton;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFailed = QStringLiteral("메일을 보내는데 실패했습니다.");

template <class T>
T* control(QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

QString text(QWidget* form, const char* name) {
    return control<QLineEdit>(form, name)->text();
}

// The text with every line ended by CR LF.
QString crLfLines(QString text) {
    return text.replace(kCrLf, QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', kCrLf);
}

// A text as the system code page's bytes, its lines ended by CR LF.
std::string systemBytes(const QString& text) {
    return platform::codepage::utf8ToCp949(crLfLines(text).toStdString());
}

// What a message of the native sender holds between DATA and the dot, its
// Date and Message-ID as smtp_test::withFixedStamps puts them: subject and
// text in UTF-8 (a text with syllables outside EUC-KR goes out so).
std::string composedInUtf8(const QString& from, const QString& to, const QString& subject,
                           const QString& body) {
    return smtp_test::sentHeaders(systemBytes(from), systemBytes(to),
                                  smtp_test::sentSubject(subject.toStdString(), "UTF-8"), false,
                                  "UTF-8") +
           crLfLines(body).toStdString() + "\r\n";
}

// The recording SMTP server of the mail-sending tests.
class Recorder {
public:
    explicit Recorder(std::vector<std::string> options = {}) {
        port = smtp_test::freePort();
        const std::string script = std::string(std::getenv("PELORIN_SOURCE_DIR")) +
                                   "/PelorinLibrary/smtp/tests/smtp_recorder.py";
        std::vector<std::string> argv = {"/usr/bin/python3",   script,         "--port",
                                         std::to_string(port), "--wire",       path("wire"),
                                         "--content",          path("content")};
        argv.insert(argv.end(), options.begin(), options.end());
        server = std::make_unique<smtp_test::ChildProcess>(argv, dir.path() / "server.log");
        ready = server->waitForOutput("ready");
    }
    ~Recorder() { server->stop(false); }

    std::string path(const char* name) const { return (dir.path() / name).string(); }
    std::string wire() const { return smtp_test::readFile(path("wire")); }
    std::string content() const {
        return smtp_test::withFixedStamps(smtp_test::readFile(path("content")));
    }
    bool delivered() const { return std::filesystem::exists(path("content")); }

    smtp_test::TempDir dir;
    std::unique_ptr<smtp_test::ChildProcess> server;
    int port = 0;
    bool ready = false;
};

}  // namespace

class WarningMailTest : public QObject {
    Q_OBJECT

    ActionProfile profile;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::shared_ptr<mailclient::model::MailItem> spam;

    // The window the toolbar's action opened for the spam mail.
    SendMailForm* openForSpam() {
        actions::SendWarningToFirstSender({spam});
        return gui::Loaded<SendMailForm>();
    }
    void press(QWidget* form, const char* button) {
        QTest::mouseClick(control<PLImageButton>(form, button), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sends, then waits until the result has been told and the window has
    // closed (the bound only keeps a send that never ends from hanging).
    void send(QWidget* form) {
        press(form, "cmdSend");
        QVERIFY(QTest::qWaitFor([] { return !gui::Loaded<SendMailForm>(); }, 120000));
    }
    void useServer(int port) {
        engine::Option_Mail_Smtp = QStringLiteral("127.0.0.1");
        engine::Option_Mail_Port = int16_t(port);
    }
    void useServer(const Recorder& server) { useServer(server.port); }

private Q_SLOTS:
    void init() {
        profile.setUp();
        boxes = std::make_unique<gui::ScriptedMessageBoxes>();
        spam = std::dynamic_pointer_cast<mailclient::model::MailItem>(
            profile.deliver(actiontest::sampleMail("korean_spam_cp949.eml")));
        QVERIFY(spam);
        engine::WarnMailSubject = QStringLiteral("스팸 메일 경고");
        engine::WarnMailBody =
            QStringLiteral("광고 메일을 보내지 마세요.\r\n다시 보내면 신고합니다.\r\n");
    }
    void cleanup() {
        gui::UnloadAllForms();
        QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join(u'\n')));
        boxes.reset();
        spam.reset();
        profile.tearDown();
    }

    // The warning of warn.dat with the original quoted, Korean text of a
    // CP949 mail included, reaches the server byte for byte; "don't ask"
    // ticked stores Option_Mail_Ask false.
    void warningWithTheOriginalQuoted() {
        Recorder server;
        QVERIFY(server.ready);
        useServer(server);
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::True;

        SendMailForm* form = openForSpam();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("경고 메일 발송"));
        QCOMPARE(text(form, "tbTo"), QStringLiteral("[spammer@spam.example]"));
        QCOMPARE(text(form, "tbFrom"), QStringLiteral("[me@mydomain.kr]"));
        QCOMPARE(text(form, "tbSubject"), QStringLiteral("스팸 메일 경고"));
        QVERIFY(spam->Body().contains(QStringLiteral("똠방각하 특가 안내입니다.")));
        const QString expected = engine::WarnMailBody + kCrLf + kCrLf +
                                 QStringLiteral("-----------------------------------------------") +
                                 kCrLf + QStringLiteral("  보낸이 : 똠방각하 상회") + kCrLf +
                                 QStringLiteral("  제목   : [광고] 똠방각하 특가") + kCrLf + kCrLf +
                                 spam->Body() + kCrLf + spam->HTMLBody();
        QCOMPARE(form->ContentText(), crLfLines(expected));
        testsupport::GrabPicture(form, QStringLiteral("send_mail_form_warning"));

        control<QCheckBox>(form, "cbDontAsk")->setChecked(true);
        send(form);
        QVERIFY(!gui::Loaded<SendMailForm>());
        QCOMPARE(engine::Option_Mail_Ask, vb::False);
        const std::string received = server.content();
        QCOMPARE(received, composedInUtf8(QStringLiteral("me@mydomain.kr"),
                                          QStringLiteral("spammer@spam.example"),
                                          QStringLiteral("스팸 메일 경고"), expected));
        QVERIFY(received.find("똠방각하") != std::string::npos);
        // The original's lone dot went out stuffed and came back whole.
        QVERIFY(server.wire().find("\r\n..\r\n") != std::string::npos);
    }

    // Without quoting the text is exactly the warn.dat text; Cancel sends
    // nothing and stores nothing.
    void warningWithoutQuoteAndCancel() {
        Recorder server;
        QVERIFY(server.ready);
        useServer(server);
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::False;
        engine::Option_Mail_Ask = vb::True;

        SendMailForm* form = openForSpam();
        QVERIFY(form);
        QCOMPARE(form->ContentText(), engine::WarnMailBody);
        control<QCheckBox>(form, "cbDontAsk")->setChecked(true);
        press(form, "cmdCancel");
        QVERIFY(!gui::Loaded<SendMailForm>());
        QCOMPARE(engine::Option_Mail_Ask, vb::True);
        QVERIFY(!server.delivered());
        QCOMPARE(server.wire(), std::string());

        // From the keyboard: Escape anywhere in the window cancels.
        form = openForSpam();
        QApplication::setActiveWindow(form);
        control<QPlainTextEdit>(form, "tbContent")->setFocus();
        QTest::keyClick(control<QPlainTextEdit>(form, "tbContent"), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gui::Loaded<SendMailForm>());
        QVERIFY(!server.delivered());
    }

    // The fake delivery-failure notice: sent by MAILER-DAEMON of the own
    // domain, naming the own address, the original and where it came from.
    void deliveryFailureNotice() {
        Recorder server;
        QVERIFY(server.ready);
        useServer(server);
        engine::Option_Mail_Default = 1;

        SendMailForm* form = openForSpam();
        QVERIFY(form);
        QCOMPARE(text(form, "tbFrom"), QStringLiteral("MAILER-DAEMON@mydomain.kr"));
        QCOMPARE(text(form, "tbTo"), QStringLiteral("[spammer@spam.example]"));
        QCOMPARE(text(form, "tbSubject"), QStringLiteral("Returned mail: User unknown"));
        const QString x = QStringLiteral("me@mydomain.kr");
        const QString expected =
            QStringLiteral(
                "-----Original Message-----\r\n"
                "From:spammer@spam.example\r\n"
                "To:me@mydomain.kr\r\n"
                "Subject:[광고] 똠방각하 특가\r\n\r\n"
                "The original message was received at ") +
            vb::DateToText(spam->ReceivedTime()) +
            QStringLiteral(
                "\r\nfrom   relay.spam.example (relay.spam.example [10.9.8.7])\r\n\r\n\r\n"
                "----- The following addresses had permanent fatal errors -----<") +
            x +
            QStringLiteral(">\r\n----- Transcript of session follows -----\r\n\r\n>>> RCPT To:<") +
            x + QStringLiteral(">\r\n<<< 550 5.1.1 Suspended user <") + x +
            QStringLiteral(">\r\n550 <") + x + QStringLiteral(">... User unknown");
        QCOMPARE(form->ContentText(), expected);
        testsupport::GrabPicture(form, QStringLiteral("send_mail_form_bounce"));

        send(form);
        QCOMPARE(server.content(),
                 composedInUtf8(QStringLiteral("MAILER-DAEMON@mydomain.kr"),
                                QStringLiteral("spammer@spam.example"),
                                QStringLiteral("Returned mail: User unknown"), expected));
        QVERIFY(server.wire().find("MAIL FROM: MAILER-DAEMON@mydomain.kr\r\n") !=
                std::string::npos);
    }

    // An own address without "@" cannot be made a MAILER-DAEMON address:
    // the window is not shown.
    void bounceWithoutOwnDomainShowsNothing() {
        engine::Option_Mail_Default = 1;
        QString bytes = QString::fromStdString(actiontest::mailFrom("Ad <ad@junk.example>", "x"));
        bytes.replace(QStringLiteral("To: me@mydomain.kr"), QStringLiteral("To: localonly"));
        auto odd = profile.deliver(bytes.toStdString());
        actions::SendWarningToFirstSender({odd});
        QVERIFY(!gui::Loaded<SendMailForm>());
        QCOMPARE(vb::Err().Number, vb::kInvalidProcedureCall);
    }

    // A server that refuses the recipient or the content: the failure box,
    // the window closes, no mail was taken; no server set: its own box and
    // the window stays; an empty subject fails before any connection.
    void refusalsAndMissingServer_data() {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("recipient refused") << "--reject-rcpt";
        QTest::newRow("content refused") << "--reject-data";
        QTest::newRow("empty subject") << "";
    }
    void refusalsAndMissingServer() {
        QFETCH(QString, refusal);
        Recorder server(refusal.isEmpty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{refusal.toStdString()});
        QVERIFY(server.ready);
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::False;

        engine::Option_Mail_Smtp = QStringLiteral("   ");
        SendMailForm* form = openForSpam();
        QVERIFY(form);
        boxes->expect(gui::vbOK, QStringLiteral("먼저 SMTP 서버정보를 입력하셔야 합니다.\r\n"
                                                "펠로린의 환경설정->경고메일에서 설정하세요"));
        press(form, "cmdSend");
        QVERIFY(gui::Loaded<SendMailForm>() == form);

        useServer(server);
        if (refusal.isEmpty()) control<QLineEdit>(form, "tbSubject")->clear();
        boxes->expect(gui::vbOK, kFailed);
        send(form);
        QVERIFY(!gui::Loaded<SendMailForm>());
        QCOMPARE(boxes->shown().back().title, QStringLiteral("펠로린"));
        if (refusal == QLatin1String("--reject-rcpt")) {
            QVERIFY(!server.delivered());
            QVERIFY(server.wire().find("DATA") == std::string::npos);
        }
        if (refusal.isEmpty()) QCOMPARE(server.wire(), std::string());
    }

    // A subject or recipient carrying CR LF is refused whole: the server
    // sees no command from it and gets no mail.
    void lineBreaksInjectNothing() {
        Recorder server;
        QVERIFY(server.ready);
        useServer(server);
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::False;

        SendMailForm* form = gui::Load<SendMailForm>();
        form->SetMailContent(QStringLiteral("spammer@spam.example\r\nRCPT TO: victim@else.example"),
                             QStringLiteral("me@mydomain.kr"), QString(), spam);
        boxes->expect(gui::vbOK, kFailed);
        send(form);
        QVERIFY(!server.delivered());
        QCOMPARE(server.wire(), std::string());

        // Typed into the subject box: refused whole when the box keeps the
        // break; sent as one line when it drops it. No command either way.
        form = openForSpam();
        auto* subject = control<QLineEdit>(form, "tbSubject");
        subject->setText(QStringLiteral("hello\r\nRCPT TO: victim@else.example"));
        const bool keptBreak = subject->text().contains(u'\n') || subject->text().contains(u'\r');
        if (keptBreak) boxes->expect(gui::vbOK, kFailed);
        send(form);
        QVERIFY(server.wire().find("\r\nRCPT TO: victim") == std::string::npos);
        QCOMPARE(server.delivered(), !keptBreak);
    }

    // A spam of hundreds of megabytes is quoted by the start of its text and
    // HTML that the rules read, within a memory cap that reading it whole
    // would break.
    void aHugeMailIsQuotedByItsStart() {
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::True;
        const std::filesystem::path dir =
            profile.app->session().profile().folder(profile.inbox->entryId()).dir;
        QVERIFY(testsupport::writeBigMail(
            dir / "new" / "huge.test",
            "From: Spammer <spammer@spam.example>\nTo: me@mydomain.kr\nSubject: huge\n"
            "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=alt\n\n"
            "--alt\nContent-Type: text/html\n\n<p>see the page</p>\n"
            "--alt\nContent-Type: text/plain\n\n",
            std::uintmax_t(256) << 20, testsupport::BigPartLines::Text, "\n--alt--\n"));
        auto items = profile.inbox->Items();
        for (int n = 1; n <= items->Count(); ++n)
            if (items->Item(n)->Subject() == QStringLiteral("huge"))
                spam = std::dynamic_pointer_cast<mailclient::model::MailItem>(items->Item(n));
        QVERIFY(spam);

        testsupport::MemoryCap cap(std::size_t(128) << 20);
        SendMailForm* form = openForSpam();
        QVERIFY(form && form->isVisible());
        const QString content = form->ContentText();
        const QString quoteStart =
            engine::WarnMailBody + kCrLf + kCrLf +
            QStringLiteral("-----------------------------------------------") + kCrLf +
            QStringLiteral("  보낸이 : Spammer") + kCrLf + QStringLiteral("  제목   : huge") +
            kCrLf + kCrLf + QStringLiteral("the quick brown fox jumps over the lazy dog");
        QVERIFY2(content.startsWith(crLfLines(quoteStart)), qPrintable(content.left(400)));
        QVERIFY2(content.endsWith(kCrLf + QStringLiteral("<p>see the page</p>")),
                 qPrintable(content.right(200)));
        QVERIFY(content.size() < 3 * qsizetype(engine::kJudgedBodyBytes));
        press(form, "cmdCancel");
        QVERIFY(!gui::Loaded<SendMailForm>());
    }

    // A server that drips its greeting a byte at a time: the send runs
    // beside the interface thread, so the click returns at once, the window
    // says it is sending and keeps itself and the mail until the result, and
    // the client's events go on (a timer keeps firing); when the server goes,
    // the failure is told and the window closes. (The peer hangs up by
    // itself after a while, so a sender that blocks the interface thread
    // fails this test instead of hanging it.)
    void theClientStaysResponsiveWhileTheServerDrips() {
        smtp_test::TempDir dir;
        smtp_test::ChildProcess peer(
            std::vector<std::string>{"/usr/bin/python3",
                                     std::string(std::getenv("PELORIN_SOURCE_DIR")) +
                                         "/PelorinLibrary/smtp/tests/hostile_smtp_peer.py",
                                     "drip", "greeting", "--interval", "0.2", "--hang-up-after",
                                     "30"},
            dir.path() / "peer.log");
        QVERIFY(peer.waitForOutput("ready"));
        useServer(std::stoi(peer.output()));
        engine::Option_Mail_Default = 0;
        engine::Option_Warn_Inner = vb::False;

        SendMailForm* form = openForSpam();
        QVERIFY(form);
        int ticks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] { ++ticks; });
        beat.start(20);
        press(form, "cmdSend");
        QVERIFY(gui::Loaded<SendMailForm>() == form);
        QVERIFY(form->IsSending());
        QVERIFY(!control<PLImageButton>(form, "cmdSend")->isEnabled());
        QCOMPARE(control<QLabel>(form, "lbTitle")->text(),
                 QStringLiteral("경고 메일을 보내고 있습니다..."));
        testsupport::GrabPicture(form, QStringLiteral("send_mail_form_sending"));
        QVERIFY(QTest::qWaitFor([&] { return ticks >= 10; }, 20000));
        // Neither the close box nor Cancel drops a mail on its way.
        QVERIFY(!form->close());
        press(form, "cmdCancel");
        QVERIFY(gui::Loaded<SendMailForm>() == form && form->IsSending());

        boxes->expect(gui::vbOK, kFailed);
        peer.stop(true);  // the server goes: the sender fails at once
        QVERIFY(QTest::qWaitFor([] { return !gui::Loaded<SendMailForm>(); }, 120000));
        QCOMPARE(boxes->shown().size(), size_t(1));
    }
};

QTEST_MAIN(WarningMailTest)
#include "warning_mail_qtest.moc"
