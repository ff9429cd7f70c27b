// Mails of hundreds of megabytes to a gigabyte in the Inbox of the client's
// window: selected in the list, the reading pane shows the start of their
// text and says that the rest is not shown, and an attachment of such a mail
// is saved whole, all within a memory cap that reading any of them whole
// would break. The peak resident size of the client while it does so is
// printed.
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/message_list.h"
#include "mailclient/app/message_preview.h"
#include "mailclient/model/application.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "platform/testing/big_mail_file.h"
#include "platform/testing/memory_cap.h"
#include "platform/testing/pictures.h"
#include "test_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

using namespace mailclient::app;
using mailclient::app::testing::TestHome;
using testsupport::BigPartLines;
namespace model = mailclient::model;
namespace fs = std::filesystem;

namespace {

// What the client may take beyond what it held before it showed or saved a
// huge mail; reading one of them whole takes gigabytes.
constexpr std::size_t kHeadroom = std::size_t(256) << 20;
constexpr int kWaitMs = 300000;

const QString kRestNotShown = QStringLiteral("… 본문이 길어 여기까지만 보여 줍니다.");

std::string head(const std::string& subject, const std::string& type) {
    return "From: Kim <kim@example.com>\nTo: me@example.org\nSubject: " + subject +
           "\nDate: Mon, 02 Nov 2026 10:00:00 +0900\nMIME-Version: 1.0\nContent-Type: " + type +
           "\n\n";
}

const std::string kAttachmentStart =
    "--outer\nContent-Type: application/octet-stream; name=\"figures.bin\"\n"
    "Content-Disposition: attachment; filename=\"figures.bin\"\n"
    "Content-Transfer-Encoding: base64\n\n";

// The peak resident size of this process since the last reset, and the reset.
qint64 peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

class HugeMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aHugeTextShowsItsStart();
    void aHugeHtmlShowsItsTextsStart();
    void aHugeAttachmentIsListedAndSavedWhole();

private:
    // Writes the mail into the Inbox as a delivery agent does and selects it
    // in the list, the only mail there, under the memory cap.
    void selectHugeMail(const std::string& start, std::uintmax_t size, BigPartLines lines,
                        const std::string& end);
    // The preview's text once it shows the mail.
    QString shownBody();

    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ClientProgram> program_;
    ExplorerWindow* window_ = nullptr;
    std::shared_ptr<model::NameSpace> ns_;
    std::unique_ptr<testsupport::MemoryCap> cap_;
    qint64 peakBefore_ = 0;
    QElapsedTimer selected_;
};

void HugeMailTest::init() {
    home_ = std::make_unique<TestHome>();
    program_ = testing::startClientWithWindows(*home_);
    QVERIFY(program_);
    window_ = program_->windows().front();
    window_->resize(900, 700);
    window_->show();
    ns_ = program_->application()->GetNamespace(QStringLiteral("MAPI"));
}

void HugeMailTest::cleanup() {
    cap_.reset();
    ns_.reset();
    program_.reset();
    home_.reset();
}

void HugeMailTest::selectHugeMail(const std::string& start, std::uintmax_t size, BigPartLines lines,
                                  const std::string& end) {
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    const fs::path dir = program_->application()->session().profile().folder(inbox->entryId()).dir;
    QVERIFY(testsupport::writeBigMail(dir / "tmp" / "huge.test", start, size, lines, end));
    fs::rename(dir / "tmp" / "huge.test", dir / "new" / "huge.test");
    window_->folderChanged(inbox->entryId());
    MessageList* list = window_->messageList();
    QTRY_COMPARE(list->topLevelItemCount(), 1);

    resetPeakResident();
    peakBefore_ = peakResident();
    cap_ = std::make_unique<testsupport::MemoryCap>(kHeadroom);
    selected_.start();
    list->setCurrentItem(list->topLevelItem(0));
}

QString HugeMailTest::shownBody() {
    MessagePreview* preview = window_->preview();
    if (!QTest::qWaitFor([&] { return !preview->bodyText().isEmpty(); }, kWaitMs)) return {};
    qDebug(
        "peak resident size %lld MiB before the mail was shown, %lld MiB after; shown in %lld ms",
        peakBefore_ >> 20, peakResident() >> 20, selected_.elapsed());
    return preview->bodyText();
}

void HugeMailTest::aHugeTextShowsItsStart() {
    selectHugeMail(head("huge text", "text/plain; charset=us-ascii"), std::uintmax_t(1) << 30,
                   BigPartLines::Text, "the end\n");
    if (QTest::currentTestFailed()) return;
    const QString body = shownBody();
    QVERIFY2(body.startsWith(QStringLiteral("the quick brown fox jumps over the lazy dog")),
             qPrintable(body.left(200)));
    QVERIFY2(body.endsWith(u'\n' + kRestNotShown), qPrintable(body.right(200)));
    QCOMPARE(window_->preview()->subjectText(), QStringLiteral("huge text"));
    // The end of what is shown, for a look at the last line.
    auto* browser = window_->preview()->findChild<QTextBrowser*>(QStringLiteral("body"));
    QVERIFY(browser);
    browser->moveCursor(QTextCursor::End);
    browser->ensureCursorVisible();
    testsupport::GrabPicture(window_, QStringLiteral("mailclient_huge_text_end"));
}

void HugeMailTest::aHugeHtmlShowsItsTextsStart() {
    selectHugeMail(
        head("huge page", "text/html; charset=utf-8") + "<html><body><img src=\"top.jpg\">\n",
        std::uintmax_t(256) << 20, BigPartLines::Html, "</body></html>\n");
    if (QTest::currentTestFailed()) return;
    const QString body = shownBody();
    QVERIFY2(body.contains(QStringLiteral("the quick brown fox jumps over the lazy dog")),
             qPrintable(body.left(200)));
    QVERIFY2(!body.contains(QStringLiteral("<p>")), qPrintable(body.left(200)));
    QVERIFY2(body.endsWith(u'\n' + kRestNotShown), qPrintable(body.right(200)));
}

void HugeMailTest::aHugeAttachmentIsListedAndSavedWhole() {
    const std::uintmax_t size = std::uintmax_t(1) << 30;
    const std::string start =
        head("quarterly figures", "multipart/mixed; boundary=\"outer\"") +
        "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
        "--inner\nContent-Type: text/plain; charset=us-ascii\n\nsee the figures\n"
        "--inner\nContent-Type: text/html; charset=us-ascii\n\n"
        "<html><body><p>see the <b>figures</b></p></body></html>\n"
        "--inner--\n\n" +
        kAttachmentStart;
    selectHugeMail(start, size, BigPartLines::Base64, "\n--outer--\n");
    if (QTest::currentTestFailed()) return;
    // A small text beside a huge attachment shows whole, as any mail's.
    QCOMPARE(shownBody(), QStringLiteral("see the figures"));
    QVERIFY2(window_->preview()->attachmentsText().startsWith(
                 QStringLiteral("첨부 파일: figures.bin (")),
             qPrintable(window_->preview()->attachmentsText()));

    // Saved through the model, as an add-in saves it: the decoded blocks of
    // base64 lines the file was written with, one after the other.
    resetPeakResident();
    const qint64 peakBeforeSave = peakResident();
    auto selection = program_->application()->ActiveExplorer()->Selection();
    QCOMPARE(selection->Count(), 1);
    const QString saved = home_->path() + QStringLiteral("/figures.bin");
    QElapsedTimer saving;
    saving.start();
    selection->Item(1)->Attachments()->Item(1)->SaveAsFile(saved);
    qDebug(
        "peak resident size %lld MiB before the attachment was saved, %lld MiB after; saved "
        "in %lld ms",
        peakBeforeSave >> 20, peakResident() >> 20, saving.elapsed());
    cap_.reset();

    const std::string block = testsupport::bigPartBlock(BigPartLines::Base64);
    const QByteArray decoded =
        QByteArray::fromBase64(QByteArray::fromStdString(block), QByteArray::Base64Encoding);
    const std::uintmax_t blocks = (size - start.size() + block.size() - 1) / block.size();
    QCOMPARE(std::uintmax_t(QFileInfo(saved).size()), blocks * std::uintmax_t(decoded.size()));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (std::uintmax_t n = 0; n < blocks; ++n)
        QVERIFY2(file.read(decoded.size()) == decoded, qPrintable(QString::number(n)));
}

QTEST_MAIN(HugeMailTest)
#include "huge_mail_qtest.moc"
