// Mails of hundreds of megabytes behind a short header, delivered into the
// watched Inbox of the mail-client program with a body rule, an attachment
// rule, the special rules and the processing options on:
//   - a mail with a small text and HTML and an attachment of 1 GiB, which an
//     attachment-size rule judges, hiding its images as the rule says: the
//     mail is written anew with its whole attachment;
//   - a plain-text mail of 256 MiB, judged by a special rule on its subject;
//   - an HTML mail of 128 MiB, judged by the HTML special rule;
// the last two have their content deleted by the global processing option.
// The client reads no more of them than its rules need, so its memory stays
// small where reading them whole would fail within the data cap; every mail
// is judged, and those after them too.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_filter.h"
#include "e2e_home.h"
#include "mailclient/model/store/mime_message.h"
#include "platform/core/registry.h"
#include "platform/testing/big_mail_file.h"

using namespace e2e;
using testsupport::BigPartLines;

namespace {

constexpr int kWaitMs = 300000;
// What the client may grow by while it judges and rewrites the mails.
constexpr qint64 kGrowthLimit = qint64(128) << 20;

const QString kStranger = QStringLiteral("stranger@else.example");

QByteArray header(const QString& id, const QByteArray& subject, const QByteArray& type) {
    return "From: " + kStranger.toUtf8() + "\nTo: me@pelorin.example\nSubject: " + subject +
           "\nMessage-ID: " + id.toUtf8() + "\nMIME-Version: 1.0\nContent-Type: " + type + "\n\n";
}

const QByteArray kAttachmentStart =
    "--outer\nContent-Type: application/octet-stream; name=\"figures.bin\"\n"
    "Content-Disposition: attachment; filename=\"figures.bin\"\n"
    "Content-Transfer-Encoding: base64\n\n";

QByteArray withAttachmentHead(const QString& id) {
    return header(id, "quarterly figures", "multipart/mixed; boundary=\"outer\"") +
           "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
           "--inner\nContent-Type: text/plain; charset=us-ascii\n\nsee the figures\n"
           "--inner\nContent-Type: text/html; charset=us-ascii\n\n"
           "<html><body><img src=\"chart.jpg\"> see the figures</body></html>\n"
           "--inner--\n\n" +
           kAttachmentStart;
}

// Written beside the Inbox and moved in, as a delivery agent does; a second
// link to the file keeps what was delivered.
bool deliverBigMail(const Home& home, const QString& name, const QByteArray& head,
                    std::uintmax_t size, BigPartLines lines, const QByteArray& tail) {
    const QString staged = home.path() + QLatin1Char('/') + name;
    return testsupport::writeBigMail(staged.toStdString(), head.toStdString(), size, lines,
                                     tail.toStdString()) &&
           ::link(QFile::encodeName(staged).constData(),
                  QFile::encodeName(staged + QStringLiteral(".delivered")).constData()) == 0 &&
           QFile::rename(staged, home.inbox() + QStringLiteral("/new/") + name);
}

// The file of the folder whose name starts with `name`.
QString fileIn(const Home& home, const QString& folder, const QString& name) {
    QStringList found;
    for (const QString& sub : {QStringLiteral("/cur/"), QStringLiteral("/new/")}) {
        const QString dir = home.folder(folder) + sub;
        for (const QString& file : QDir(dir).entryList({name + QLatin1Char('*')}, QDir::Files))
            found << dir + file;
    }
    return found.size() == 1 ? found[0] : QString();
}

}  // namespace

class BigMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hugeMailsAreJudgedAndProcessedInLittleMemory();
};

void BigMailTest::hugeMailsAreJudgedAndProcessedInLittleMemory() {
    Home home;
    {
        // The rules read the body (a word no mail holds) and the attachments'
        // sizes; the one on the size hides images, the global option deletes
        // the content of other spam.
        PelorinFilter rules;
        rules.InitPelorinFilter(home.file(QStringLiteral("filter.dat")));
        rules.LoadFilterFile();
        rules.AddFilterData(0, 0, QStringLiteral("9"), QStringLiteral("잭팟"), 1, {}, {}, 0, 0, {},
                            {}, 0, -1, 0, 0);
        rules.AddFilterData(0, 0, QStringLiteral("13"), QStringLiteral("700000000"), 5, {}, {}, 0,
                            1, {}, QStringLiteral("큰첨부"), 0, -1, 0, 0);
        rules.SaveFilterFile();
        const std::string key = "Software\\Pelorin20\\Outlook";
        for (const char* name :
             {"Option_SFilter_Html", "Option_SFilter_FileExist", "Option_SFilter_NoSubject",
              "Option_SFilter_NoContent", "Option_SFilter_English"})
            platform::registry::writeDword(platform::HKEY_CURRENT_USER, key, name, 1);
        platform::registry::writeDword(platform::HKEY_CURRENT_USER, key, "Option_Process_NewIndex",
                                       3);
    }
    // A client that reads a mail whole fails within this cap.
    auto client = startCappedClient(home, qint64(1) << 30);
    const qint64 peakBefore = peakAfterMailsBefore(home, *client, kWaitMs);
    QVERIFY2(peakBefore > 0, "the mails before were not judged");

    const QString attachmentId = QStringLiteral("<attachment@e2e.pelorin>");
    const QString textId = QStringLiteral("<text@e2e.pelorin>");
    const QString htmlId = QStringLiteral("<html@e2e.pelorin>");
    QVERIFY(deliverBigMail(home, QStringLiteral("attachment.e2e"), withAttachmentHead(attachmentId),
                           std::uintmax_t(1) << 30, BigPartLines::Base64, "\n--outer--\n"));
    QVERIFY(deliverBigMail(home, QStringLiteral("text.e2e"),
                           header(textId, "weekly letter", "text/plain; charset=us-ascii"),
                           std::uintmax_t(256) << 20, BigPartLines::Text, "the end\n"));
    QVERIFY(deliverBigMail(home, QStringLiteral("html.e2e"),
                           header(htmlId, "weekly pictures", "text/html; charset=us-ascii") +
                               "<html><body><img src=\"top.jpg\">\n",
                           std::uintmax_t(128) << 20, BigPartLines::Html, "</body></html>\n"));
    home.deliver(3, kSpammer, QStringLiteral("광고"), QStringLiteral("after"));

    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return client->state() != QProcess::Running ||
                            home.allIn(messageIds(QStringLiteral("after"), 3)
                                           << attachmentId << textId << htmlId,
                                       kSpamFolder);
                 },
                 kWaitMs),
             "the big mails, or those after them, were not judged");
    QCOMPARE(client->state(), QProcess::Running);
    const qint64 peakAfter = peakResident(client->processId());
    qDebug("peak resident size %lld MiB before the mails, %lld MiB after", peakBefore >> 20,
           peakAfter >> 20);
    QVERIFY2(peakAfter - peakBefore < kGrowthLimit,
             qPrintable(QStringLiteral("grew by %1 MiB").arg((peakAfter - peakBefore) >> 20)));
    QVERIFY(stopClientProcess(*client));

    // The attachment rule hit and hid the images: the mail was written anew,
    // its attachment byte for byte as delivered.
    const QString rewritten = fileIn(home, kSpamFolder, QStringLiteral("attachment.e2e"));
    QVERIFY(!rewritten.isEmpty());
    QVERIFY(testsupport::findInFile(rewritten.toStdString(), "chart..jpg") != std::string::npos);
    const std::string delivered =
        (home.path() + QStringLiteral("/attachment.e2e.delivered")).toStdString();
    const auto attachmentAt = [](const std::string& file) {
        return testsupport::findInFile(file, kAttachmentStart.toStdString());
    };
    QVERIFY(attachmentAt(rewritten.toStdString()) != std::string::npos);
    QVERIFY(testsupport::sameTails(delivered, attachmentAt(delivered), rewritten.toStdString(),
                                   attachmentAt(rewritten.toStdString())));

    // The special rules hit the others, whose content the global option
    // replaced by a note.
    for (const QString& name : {QStringLiteral("text.e2e"), QStringLiteral("html.e2e")}) {
        const QString file = fileIn(home, kSpamFolder, name);
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        QFile note(file);
        QVERIFY2(note.size() < 65536 && note.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(QString::fromStdString(
                     mailclient::store::MimeMessage::parse(note.readAll().toStdString()).subject()),
                 QStringLiteral("스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다."));
    }
}

QTEST_MAIN(BigMailTest)
#include "e2e_big_mail_qtest.moc"
