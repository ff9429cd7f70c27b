// The notice window against pages from an https server on 127.0.0.1 that
// name things on this machine: local pictures, style sheets and backgrounds
// (a file, a file: address, a named pipe) are never opened, and of the
// page's links only web and mail addresses reach the desktop's opener. A
// page nested beyond what the view lays out quickly shows as its text; an
// ordinary page with tables still as a page.
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "PelorinCommon/tests/peer_process.h"
#include "PelorinCommon/tests/test_certificates.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/tests/local_access_watch.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/testing/memory_cap.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";

// Creates the parent folders first, because the server root's page sits several folders deep. If
// the open fails, QVERIFY records the failure and returns from this helper only. The file is
// closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Pixels of the pure red that every local picture and style sheet of the
// tests paints.
int redPixels(QWidget& widget) {
    // Converting to RGB32 makes pixel() give the same kind of value whatever format the grab had.
    // The colour bounds count strongly red pixels even after blending with nearby colours. A fully
    // drawn 60x60 red.png alone would give 3600.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++n;
        }
    return n;
}

// One call that reached the shell opener, as the lambda set in initTestCase records it.
struct Opened {
    QString program;
    QStringList arguments;
};

}  // namespace

class NoticeFormTest : public QObject {
    Q_OBJECT

private:
    // Becomes the profile's home through paths::setHome, so anything the form stores stays inside
    // this temporary folder.
    QTemporaryDir home_;
    // The HTTPS peer serves this folder, and publish writes the notice page under it.
    QTemporaryDir serverRoot_;
    QTemporaryDir local_;  // this machine's files that pages name
    // Declared before trust_ and server_ so it is destroyed after them, since both take its paths.
    std::unique_ptr<testpeer::TestCertificates> certificates_;
    std::unique_ptr<testpeer::TrustTestAuthority> trust_;
    std::unique_ptr<testpeer::Peer> server_;
    // Cleared by init before every data row, so each row sees only its own clicks.
    QList<Opened> opened_;

    // The port is the one the peer reported at start. The path is the one publish writes to.
    QString pageUrl() const {
        return QStringLiteral("https://127.0.0.1:%1/pelorin/pelorin20/outlook/notice.html")
            .arg(server_->port());
    }
    // Splits the body at its first "<body". What comes before it goes into the head, and the rest
    // keeps the body tag's attributes. For "<link ...><body>text" the head gets "<link ...>" and
    // the body ">text". For "<body background=X>text" the head is empty and " background=X>text"
    // follows "<body". Each call replaces the previous page.
    void publish(const QString& body) {
        // In the system code page, as the server sends it.
        const QString html = "<html><head>" + body.section("<body", 0, 0) + "</head><body" +
                             body.section("<body", 1) + "</body></html>";
        writeFile(serverRoot_.filePath("pelorin/pelorin20/outlook/notice.html"),
                  QByteArray::fromStdString(platform::codepage::utf8ToCp949(html.toStdString())));
    }
    // Looked up by object name on every call, so it finds the browser of whatever NoticeForm
    // instance exists now.
    QTextBrowser* browser() {
        return NoticeForm::instance().findChild<QTextBrowser*>(QStringLiteral("NoticeBrowser"));
    }

private Q_SLOTS:
    // Certificates are made before the trust and the server, because both take their paths. The
    // shell opener is replaced so that clicked links are recorded, and true is returned to report
    // success.
    void initTestCase() {
        QVERIFY(home_.isValid() && serverRoot_.isValid() && local_.isValid());
        platform::paths::setHome(home_.path().toStdString());
        certificates_ = std::make_unique<testpeer::TestCertificates>();
        QVERIFY2(certificates_->ok(), "openssl could not make the test certificates");
        trust_ = std::make_unique<testpeer::TrustTestAuthority>(certificates_->caPath());
        server_ = testpeer::startHttpsPeer("https_peer.py", serverRoot_.path(), *certificates_);
        QVERIFY(server_->port() != 0);
        engine::SetShellOpener([this](const QString& program, const QStringList& arguments) {
            opened_.append({program, arguments});
            return true;
        });
        // Both local files paint pure red: the picture by its pixels, the style sheet by text and
        // background colour. Any one of them being used shows up in redPixels.
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QVERIFY(red.save(local_.filePath("red.png")));
        writeFile(local_.filePath("red.css"),
                  "body, p { color: #ff0000; background-color: #ff0000; }\n");
    }

    void init() { opened_.clear(); }
    // Unloading after each row means the next ShowNotice works on a new form, with nothing kept
    // from the previous page.
    void cleanup() { NoticeForm::unload(); }

    // The "local" column has three forms. Empty means a device row with nothing to watch. A
    // trailing "|" marks a named pipe in the local folder. Anything else is a file there to watch.
    void pageLoadsNothingFromThisMachine_data() {
        QTest::addColumn<QString>("page");   // %1: the local folder
        QTest::addColumn<QString>("local");  // the file or pipe the page names
        const QString text = "<p>펠로린 공지 본문입니다.</p>";
        QTest::newRow("picture by path") << "<body><img src=\"%1/red.png\">" + text << "red.png";
        QTest::newRow("picture by file address")
            << "<body><img src=\"file://%1/red.png\">" + text << "red.png";
        QTest::newRow("picture with a size") << "<body><img src=\"%1/red.png\" width=\"80\" "
                                                "height=\"80\">" +
                                                    text
                                             << "red.png";
        QTest::newRow("page background") << "<body background=\"%1/red.png\">" + text << "red.png";
        QTest::newRow("table background")
            << "<body><table background=\"%1/red.png\" width=\"100%\"><tr><td>" + text +
                   "</td></tr></table>"
            << "red.png";
        QTest::newRow("style sheet by path")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/red.css\"><body>" + text
            << "red.css";
        QTest::newRow("style sheet by file address")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"file://%1/red.css\"><body>" + text
            << "red.css";
        QTest::newRow("background picture in inline style")
            << "<style>body { background-image: url(%1/red.png); }</style><body>" + text
            << "red.png";
        QTest::newRow("picture from a named pipe")
            << "<body><img src=\"%1/pipe.png\">" + text << "pipe.png|";
        // A device that never ends: read whole, it would take all memory.
        QTest::newRow("picture from a device") << "<body><img src=\"/dev/zero\">" + text << "";
        QTest::newRow("style sheet from a device")
            << "<link rel=\"stylesheet\" href=\"file:///dev/zero\"><body>" + text << "";
        QTest::newRow("style sheet from a named pipe")
            << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/pipe.css\"><body>" + text
            << "pipe.css|";
    }

    void pageLoadsNothingFromThisMachine() {
        QFETCH(QString, page);
        QFETCH(QString, local);
        testsupport::LocalAccessWatch watch;
        // A page that reads a device fails here instead of exhausting the machine.
        testsupport::MemoryCap cap(std::size_t(1) << 30);
        // Device rows have no watch; they rely on the memory cap, the text check and the red-pixel
        // count.
        if (local.isEmpty()) {
        } else if (local.endsWith('|')) {
            // The "|" marker is dropped, and anything left at that path is removed before the path
            // is handed to watchPipe.
            local.chop(1);
            QFile::remove(local_.filePath(local));
            QVERIFY(watch.watchPipe(local_.filePath(local)));
        } else {
            watch.watchFile(local_.filePath(local));
        }
        // Device rows have no %1, so arg leaves their page text unchanged apart from Qt's warning.
        publish(page.arg(local_.path()));

        NoticeForm::instance().ShowNotice(pageUrl());
        QVERIFY(NoticeForm::instance().isVisible());
        // The page's text is there; nothing of the machine's files is drawn.
        QVERIFY2(browser()->toPlainText().contains(QStringLiteral("펠로린 공지 본문입니다.")),
                 qPrintable(browser()->toPlainText()));
        // Counted over the whole form, not only the browser, so red drawn anywhere in the window
        // counts.
        QCOMPARE(redPixels(NoticeForm::instance()), 0);
        QCOMPARE(watch.accesses(), 0);
    }

    // asPage is true when the page must keep its layout, and false when only its text may be
    // shown.
    void pageBeyondTheBoundsShowsAsText_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("asPage");
        const QString text = "<p>펠로린 공지 본문입니다.</p>";
        QTest::newRow("an ordinary page with tables")
            << "<body><h3>안내</h3><table border=1><tr><td>항목</td><td><table><tr><td>" + text +
                   "</td></tr></table></td></tr></table><ul><li>하나<li>둘</ul>"
            << true;
        // Each repeat opens a table, a row, a cell holding "a", and a second cell that holds the
        // next table. No tag is ever closed.
        QTest::newRow("30 nested two-cell tables")
            << "<body>" + QStringLiteral("<table><tr><td>a</td><td>").repeated(30) + text << false;
        QTest::newRow("3000 nested tables")
            << "<body>" + QStringLiteral("<table><tr><td>").repeated(3000) + text << false;
    }

    void pageBeyondTheBoundsShowsAsText() {
        QFETCH(QString, page);
        QFETCH(bool, asPage);
        publish(page);
        NoticeForm::instance().ShowNotice(pageUrl());
        QVERIFY(NoticeForm::instance().isVisible());
        // Only the first 200 characters go into the failure message, so a 3000-table page cannot
        // flood the output.
        QVERIFY2(browser()->toPlainText().contains(QStringLiteral("펠로린 공지 본문입니다.")),
                 qPrintable(browser()->toPlainText().left(200)));
        // Laid out as a page, its tables are frames of the document.
        QCOMPARE(!browser()->document()->rootFrame()->childFrames().isEmpty(), asPage);
    }

    // In "opened", %1 stands for the server's origin. Relative and rooted links resolve against
    // the page address: "detail.html" lands beside notice.html, and "/etc/passwd" at the server's
    // root. A scheme in capitals reaches the opener in lower case.
    void onlyWebAndMailLinksOpen_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("opened");  // "" when nothing may be opened
        QTest::newRow("https") << "https://www.pelorin.example/event"
                               << "https://www.pelorin.example/event";
        QTest::newRow("http") << "http://www.pelorin.example/event"
                              << "http://www.pelorin.example/event";
        QTest::newRow("https in capitals") << "HTTPS://www.pelorin.example/a"
                                           << "https://www.pelorin.example/a";
        QTest::newRow("mail") << "mailto:help@pelorin.example"
                              << "mailto:help@pelorin.example";
        QTest::newRow("relative, on the server") << "detail.html"
                                                 << "%1/pelorin/pelorin20/outlook/detail.html";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("absolute path, on the server") << "/etc/passwd"
                                                      << "%1/etc/passwd";
        QTest::newRow("share") << "smb://fileserver/share/run.desktop"
                               << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("desktop entry scheme") << "application:///usr/share/applications/x.desktop"
                                              << "";
        QTest::newRow("http without a host") << "http:/etc/passwd"
                                             << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>"
                              << "";
    }

    void onlyWebAndMailLinksOpen() {
        QFETCH(QString, href);
        QFETCH(QString, opened);
        // The href is escaped, so quotes, ampersands and angle brackets in a row (such as the data
        // row) stay inside the attribute. The compare at the anchor checks this round trip.
        publish("<body><p><a href=\"" + href.toHtmlEscaped() + "\">자세히</a></p>");
        NoticeForm::instance().ShowNotice(pageUrl());
        QTextBrowser* view = browser();
        // The user clicks the link in the page.
        QTextCursor cursor = view->document()->find(QStringLiteral("자세히"));
        QVERIFY(!cursor.isNull());
        const QString anchor = cursor.charFormat().anchorHref();
        QCOMPARE(anchor, href);
        // The point is taken one character into the link text, in the middle of its cursor
        // rectangle, so the click lands on the anchor and not on its edge. anchorAt confirms this
        // before clicking.
        QTextCursor inside(view->document());
        inside.setPosition(cursor.selectionStart() + 1);
        const QPoint point = view->cursorRect(inside).center();
        QCOMPARE(view->anchorAt(point), href);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        // For a link that must not open, any recorded call fails the row, and its arguments are
        // shown in the message.
        if (opened.isEmpty()) {
            QVERIFY2(opened_.isEmpty(), qPrintable(opened_.value(0).arguments.join(' ')));
            return;
        }
        // Exactly one opener call, made with xdg-open and the resolved address as its only
        // argument.
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].program, QStringLiteral("xdg-open"));
        QCOMPARE(
            opened_[0].arguments,
            QStringList{opened.arg(QStringLiteral("https://127.0.0.1:%1").arg(server_->port()))});
    }

    void cleanupTestCase() {
        // Cleared first, because the opener's lambda captures this test object.
        engine::SetShellOpener(nullptr);
        // Queued deferred deletions run here, before the server and the trusted authority are
        // reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server_.reset();
        trust_.reset();
    }
};

QTEST_MAIN(NoticeFormTest)
#include "notice_form_qtest.moc"
