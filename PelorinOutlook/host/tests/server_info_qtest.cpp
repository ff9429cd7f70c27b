// Server information against the product's web server on 127.0.0.1 (https,
// a test authority): values taken from the update-info text, the notice
// window and when it opens, the update reminder and the manual check, the
// update offer starting the updater; pictures of both windows.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/update_info_form.h"
#include "PelorinOutlook/host/server_info.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace {

// Parent folders are made first, so a server-root path can be written before anything exists under
// it. A failed open records a test failure and returns from this helper only; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The notice page is written in code page 949 rather than UTF-8. The notice window test then
// checks that the Korean sentence reads back, so the page must be decoded from that encoding.
QByteArray cp949(const QString& text) {
    return QByteArray::fromStdString(platform::codepage::utf8ToCp949(text.toStdString()));
}

std::optional<QString> storedNotice() {
    const auto v =
        platform::registry::readString(platform::HKEY_CURRENT_USER, engine::kSettingsKey, "Notice");
    if (!v) return std::nullopt;
    return QString::fromStdString(*v);
}

// Tests point the host at the https peer, at a closed port or at a plain-http peer by rewriting
// this value before a fetch or check.
void setServer(const QString& address) {
    platform::registry::writeString(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                    "Server_Address", address.toStdString());
}

// One shell open caught by the opener hook that initTestCase installs in place of launching a
// program.
struct Started {
    QString program;
    QStringList arguments;
};

}  // namespace

class ServerInfoTest : public QObject {
    Q_OBJECT

private:
    // Temporary home handed to platform::paths in initTestCase.
    QTemporaryDir home_;
    // Document root the https peer serves; announce and the notice page write under it.
    QTemporaryDir serverRoot_;
    // The test certificates must exist before the trust and the peer can be set up with them.
    std::unique_ptr<testpeer::TestCertificates> certificates_;
    // Trust in the test authority, so https requests to the peer can succeed; it is dropped in
    // cleanupTestCase after the peer.
    std::unique_ptr<testpeer::TrustTestAuthority> trust_;
    std::unique_ptr<testpeer::Peer> server_;
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes_;
    // Every call to the shell opener, in order, including calls whose start was made to fail.
    QList<Started> started_;
    // The value the opener hook returns, so a test can stage an updater that does not start.
    bool startSucceeds_ = true;
    // Address of a port that was listened on and then closed, so connecting to it fails.
    QString noServer_;

    QString serverAddress() const {
        return QStringLiteral("https://127.0.0.1:%1").arg(server_->port());
    }

    // Writes the update-info text in CRLF lines under a "[PELORIN]" header. For example,
    // announce("20", "2.1.0") leads a fetch to set ServerNoticeKey to "20" and LatestAddinVersion
    // to "2.1.0".
    void announce(const QString& noticeKey, const QString& version) {
        writeFile(serverRoot_.filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"),
                  ("[PELORIN]\r\nMEMBER_NOTICE=" + noticeKey +
                   "\r\nEVENT_NOTICE=0\r\nOUTLOOK=" + version + "\r\n")
                      .toUtf8());
    }

    // Clears the fetched state, so a check cannot answer from values left by an earlier fetch.
    void forgetServer() {
        host::ServerInfoFetched = false;
        host::ServerNoticeKey.clear();
        host::LatestAddinVersion.clear();
    }

    // Finds a child by object name; a missing name aborts the whole run with the name, instead of
    // leaving a null pointer to dereference.
    template <class T>
    static T* control(QWidget& form, const char* name) {
        T* widget = form.findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }

private Q_SLOTS:
    // Order matters: the certificates are made before the trust and the peer that use them, and
    // the notice page is written once for every test.
    void initTestCase() {
        QVERIFY(home_.isValid() && serverRoot_.isValid());
        platform::paths::setHome(home_.path().toStdString());
        certificates_ = std::make_unique<testpeer::TestCertificates>();
        QVERIFY2(certificates_->ok(), "openssl could not make the test certificates");
        trust_ = std::make_unique<testpeer::TrustTestAuthority>(certificates_->caPath());
        server_ = testpeer::startHttpsPeer("https_peer.py", serverRoot_.path(), *certificates_);
        QVERIFY(server_->port() != 0);
        writeFile(serverRoot_.filePath("pelorin/pelorin20/outlook/notice.html"),
                  cp949("<html><body><h3>펠로린 공지</h3><p>새 온라인 필터가 나왔습니다.</p>"
                        "<p><a href=\"detail.html\">자세히</a></p></body></html>"));
        // This server lives only until initTestCase returns, so the port it took is left without a
        // listener.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        noServer_ = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
        // Shell opens are recorded instead of launched, and succeed or fail by startSucceeds_.
        engine::SetShellOpener([this](const QString& program, const QStringList& arguments) {
            started_.append({program, arguments});
            return startSucceeds_;
        });
    }

    // Each test starts against the live peer with nothing fetched, no recorded starts and fresh
    // scripted message boxes.
    void init() {
        setServer(serverAddress());
        forgetServer();
        started_.clear();
        startSucceeds_ = true;
        boxes_ = std::make_unique<gui::ScriptedMessageBoxes>();
    }

    // Both windows are unloaded first; then any expected box not shown, or any box not expected,
    // fails the test through the joined failure text.
    void cleanup() {
        NoticeForm::unload();
        UpdateInfoForm::unload();
        QCOMPARE(boxes_->failures().join("\n"), QString());
        boxes_.reset();
    }

    // A header in another letter case ("[pelorin]") is not taken, and an unreachable server keeps
    // the last good values, so "20" and "2.1.0" survive both fetches.
    void fetchTakesValuesOnlyFromAMatchingText() {
        announce("20", "2.1.0");
        host::FetchServerInfo();
        QCOMPARE(host::ServerNoticeKey, QStringLiteral("20"));
        QCOMPARE(host::LatestAddinVersion, QStringLiteral("2.1.0"));
        QVERIFY(host::ServerInfoFetched);
        // Neither a text in another case nor a missing server changes them.
        writeFile(serverRoot_.filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"),
                  "[pelorin]\r\nMEMBER_NOTICE=30\r\nEVENT_NOTICE=0\r\nOUTLOOK=3.0\r\n");
        host::FetchServerInfo();
        setServer(noServer_);
        host::FetchServerInfo();
        QCOMPARE(host::ServerNoticeKey, QStringLiteral("20"));
        QCOMPARE(host::LatestAddinVersion, QStringLiteral("2.1.0"));
    }

    // Worked rows: stored 19 and server 20 open the window with pop-up off and store 20; stored 21
    // and server 20 leave it shut and keep 21; nothing stored and key 1 opens and stores 1.
    void noticeOpensWhenNewOrAskedFor_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("serverKey");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("newer key, pop-up off") << true << "19"
                                               << "20" << false << true << "20";
        QTest::newRow("same key, pop-up on") << true << "20"
                                             << "20" << true << true << "20";
        QTest::newRow("same key, pop-up off") << true << "20"
                                              << "20" << false << false << "20";
        QTest::newRow("older key") << true << "21"
                                   << "20" << true << false << "21";
        QTest::newRow("first start") << true << ""
                                     << "1" << true << true << "1";
        QTest::newRow("no server, nothing stored, pop-up on") << false << ""
                                                              << "" << true << false << "<none>";
    }

    void noticeOpensWhenNewOrAskedFor() {
        QFETCH(bool, serverUp);
        QFETCH(QString, storedKey);
        QFETCH(QString, serverKey);
        QFETCH(bool, popup);
        QFETCH(bool, opens);
        QFETCH(QString, storedAfter);
        // The stored Notice value is removed first, so one row's key cannot carry into the next.
        platform::registry::deleteValue(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                        "Notice");
        if (!storedKey.isEmpty())
            platform::registry::writeString(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                            "Notice", storedKey.toStdString());
        // The in-memory last key is set to match the registry value written just above.
        engine::LastNoticeKey = storedKey;
        engine::Option_Notice_Popup = vb::fromBool(popup);
        announce(serverKey, "2.0");
        // The text is announced before the address is switched, so a "no server" row differs only
        // in reachability.
        if (!serverUp) setServer(noServer_);

        host::FetchServerInfo();
        host::CheckNewNotice();

        // The window's visibility is read only when the form exists.
        QCOMPARE(NoticeForm::exists() && NoticeForm::instance().isVisible(), opens);
        QCOMPARE(storedNotice().value_or("<none>"), storedAfter);
    }

    // Asking for the notice stores the fetched key at once, before the user does anything in the
    // window.
    void noticeWindowShowsThePageAndKeepsTheUsersChoice() {
        announce("20", "2.0");
        host::FetchServerInfo();
        host::ShowServerNotice();
        QCOMPARE(storedNotice(), std::optional<QString>("20"));
        NoticeForm& form = NoticeForm::instance();
        QCOMPARE(form.windowTitle(), QStringLiteral("공지사항"));
        auto* browser = control<QTextBrowser>(form, "NoticeBrowser");
        QVERIFY(browser->toPlainText().contains(QStringLiteral("새 온라인 필터가 나왔습니다.")));
        auto* dontAsk = control<QCheckBox>(form, "cbDontAsk");
        QCOMPARE(dontAsk->text(), QStringLiteral("오늘 하루 공지 띄우지 않음"));
        // The picture is saved in the working directory for looking at, not compared.
        QVERIFY(form.grab().save(QDir::currentPath() + "/notice-form.png"));
        // A link opens in the user's browser, against the page's address.
        Q_EMIT browser->anchorClicked(QUrl("detail.html"));
        QCOMPARE(started_.size(), 1);
        QCOMPARE(started_[0].arguments,
                 QStringList{serverAddress() + "/pelorin/pelorin20/outlook/detail.html"});
        // With the pop-up on, ticking the box and closing turns it off and unloads the form.
        engine::Option_Notice_Popup = vb::True;
        dontAsk->setChecked(true);
        Q_EMIT control<PelorinControl::PLImageButton>(form, "cmdClose")->Click();
        QVERIFY(!NoticeForm::exists());
        QCOMPARE(engine::Option_Notice_Popup, vb::False);
    }

    // Worked rows: a term of 3 with the last check 2 days ago shows nothing, while 3 days ago
    // shows the reminder. The row named for them expects no reminder for 2.0.10 over 2.0.9, and
    // empty versions show nothing.
    void reminderWaitsForTheTermAndANewerVersion_data() {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("shown");
        QTest::newRow("term 3, checked 2 days ago") << 3 << 2 << true << "2.0"
                                                    << "2.1" << false;
        QTest::newRow("term 3, checked 3 days ago") << 3 << 3 << true << "2.0"
                                                    << "2.1" << true;
        QTest::newRow("pop-up off") << 1 << 3 << false << "2.0"
                                    << "2.1" << false;
        QTest::newRow("2.0.10 is not newer than 2.0.9") << 1 << 3 << true << "2.0.9"
                                                        << "2.0.10" << false;
        QTest::newRow("nothing fetched") << 1 << 3 << true << ""
                                         << "" << false;
    }

    void reminderWaitsForTheTermAndANewerVersion() {
        QFETCH(int, term);
        QFETCH(int, daysAgo);
        QFETCH(bool, popup);
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(bool, shown);
        engine::Option_Update_Term = static_cast<int16_t>(term);
        const QDateTime lastCheck = vb::DateAdd("d", -daysAgo, vb::Now());
        engine::Option_Update_Check = lastCheck;
        engine::Option_Update_Popup = vb::fromBool(popup);
        engine::InstalledUpdateVersion = installed;
        host::LatestAddinVersion = latest;
        QCOMPARE(host::CheckUpdateReminder(), shown);
        QCOMPARE(UpdateInfoForm::exists() && UpdateInfoForm::instance().isVisible(), shown);
        QCOMPARE(engine::Option_Update_Check, lastCheck);
    }

    // 2.0.10 over an installed 2.0.9 gets the information box with the product title, and no
    // offer.
    void manualCheckOffersOrSaysThereIsNothing() {
        const QString nothing = QStringLiteral("업데이트할 사항이 없습니다.");
        engine::InstalledUpdateVersion = "2.0.9";
        announce("1", "2.0.10");
        boxes_->expect(gui::vbOK, nothing);
        host::CheckForUpdate();
        QCOMPARE(boxes_->shown().back().style, int(gui::vbInformation));
        QCOMPARE(boxes_->shown().back().title, QStringLiteral("펠로린"));
        QVERIFY(!UpdateInfoForm::exists());

        // No server to ask, or one whose answer is no update-info text: the
        // check failed, and says so rather than that nothing is new.
        const QString failed = QStringLiteral("업데이트 정보를 가져오지 못했습니다.");
        // The fetched state is cleared, so the next check must ask the server rather than reuse
        // "2.0.10".
        forgetServer();
        setServer(noServer_);
        boxes_->expect(gui::vbOK, failed);
        host::CheckForUpdate();
        QVERIFY(!UpdateInfoForm::exists());
        setServer(serverAddress());
        // A body that is not update-info text counts as a failed check, like an unreachable
        // server.
        writeFile(serverRoot_.filePath("pelorin/pelorin20/outlook/UpdateInfo.jsp"),
                  "<html>maintenance</html>");
        boxes_->expect(gui::vbOK, failed);
        host::CheckForUpdate();
        QVERIFY(!UpdateInfoForm::exists());

        setServer(serverAddress());
        // A newer 2.1.0 opens the offer window instead of a box.
        announce("1", "2.1.0");
        host::CheckForUpdate();
        QVERIFY(UpdateInfoForm::exists() && UpdateInfoForm::instance().isVisible());
        UpdateInfoForm& form = UpdateInfoForm::instance();
        QCOMPARE(form.windowTitle(), QStringLiteral("펠로린 업데이트"));
        QCOMPARE(control<QCheckBox>(form, "cbDontAsk")->text(),
                 QStringLiteral("팝업으로 알리지 않음"));
        QVERIFY(form.grab().save(QDir::currentPath() + "/update-info-form.png"));
    }

    // A plain http address is refused as the updater refuses it: nothing is
    // asked of it (anyone on the way could change its answers), and a check
    // or a notice the user asks for says why.
    void plainHttpServerIsNeverAsked() {
        // The same script, given only the root, stands as the plain-http server.
        testpeer::Peer plain(
            "/usr/bin/python3",
            {testpeer::sourceDir() + "/PelorinCommon/tests/https_peer.py", serverRoot_.path()});
        QVERIFY(plain.port() != 0);
        setServer(QStringLiteral("http://127.0.0.1:%1").arg(plain.port()));
        announce("30", "9.9");
        engine::InstalledUpdateVersion = "2.0";
        // Even with 9.9 announced, nothing is taken from an http address: the fetched flag stays
        // false and the version stays empty.
        host::FetchServerInfo();
        QVERIFY(!host::ServerInfoFetched);
        QCOMPARE(host::LatestAddinVersion, QString());
        const QString refused =
            QStringLiteral("보안 연결(https)이 아닌 주소에서는 업데이트 파일을 받지 않습니다.");
        boxes_->expect(gui::vbOK, refused);
        host::CheckForUpdate();
        QVERIFY(!UpdateInfoForm::exists());
        boxes_->expect(gui::vbOK, refused);
        host::ShowServerNotice();
        QVERIFY(!NoticeForm::exists());
    }

    // The first click fails to start the updater, shows the box and keeps the offer; the second
    // starts it, so started_ holds two calls.
    void updateOfferStartsTheUpdater() {
        UpdateInfoForm::ShowOffer();
        auto* update =
            control<PelorinControl::PLImageButton>(UpdateInfoForm::instance(), "cmdUpdate");
        // An updater that does not start is reported; the offer stays.
        startSucceeds_ = false;
        boxes_->expect(gui::vbOK,
                       QStringLiteral("펠로린 업데이트 프로그램을 실행할 수 없었습니다."));
        Q_EMIT update->Click();
        QVERIFY(UpdateInfoForm::exists() && UpdateInfoForm::instance().isVisible());
        startSucceeds_ = true;
        engine::Option_Update_Popup = vb::False;
        Q_EMIT update->Click();
        QVERIFY(!UpdateInfoForm::exists());
        QCOMPARE(started_.size(), 2);
        // The updater is started from the application folder with no arguments.
        QCOMPARE(started_[1].program,
                 QString::fromStdString((platform::paths::appDir() / "PelorinUpdater").string()));
        QVERIFY(started_[1].arguments.isEmpty());
        // The box left unticked turns the pop-up back on.
        QCOMPARE(engine::Option_Update_Popup, vb::True);

        // Ticking the box and cancelling turns the pop-up off without starting anything, so
        // started_ stays at 2.
        UpdateInfoForm::ShowOffer();
        control<QCheckBox>(UpdateInfoForm::instance(), "cbDontAsk")->setChecked(true);
        Q_EMIT control<PelorinControl::PLImageButton>(UpdateInfoForm::instance(), "cmdCancel")
            ->Click();
        QVERIFY(!UpdateInfoForm::exists());
        QCOMPARE(engine::Option_Update_Popup, vb::False);
        QCOMPARE(started_.size(), 2);
    }

    // The report page goes through xdg-open, with the page address as its first argument.
    void spamReportPageOpensInTheBrowser() {
        host::OpenSpamReportPage();
        QCOMPARE(started_.size(), 1);
        QCOMPARE(started_[0].program, QStringLiteral("xdg-open"));
        QVERIFY(started_[0].arguments.value(0).endsWith("/guest/report/speam_report.jsp"));
    }

    void cleanupTestCase() {
        // Forms whose deletion is deferred are deleted before the peer stops and the trust is
        // dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server_.reset();
        trust_.reset();
    }
};

QTEST_MAIN(ServerInfoTest)
#include "server_info_qtest.moc"
