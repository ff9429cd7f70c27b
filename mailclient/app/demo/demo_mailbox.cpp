/*
 * Builds raw RFC 2822 messages from the DemoMail records and stores them in a newly made profile.
 * composeDemoMail turns one record into base64 text parts, wraps them in multipart/alternative
 * when the body is HTML and in multipart/mixed when there is an attachment, then puts the headers
 * in front. ensureDemoMailbox does this only when the profile directory has no profile.db: it
 * creates the default profile, resolves each mail's folder path and adds the messages oldest
 * first.
 */
#include "mailclient/app/demo/demo_mailbox.h"

#include "mailclient/model/store/profile.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QTimeZone>

namespace mailclient::app::demo {

namespace {

// The '_' in both boundaries never occurs in base64 output, so no body line can be mistaken for a
// delimiter; they differ so the nested alternative part can close without ending the mixed one.
constexpr const char* kBoundaryMixed = "=_demo_mixed_7f3a";
constexpr const char* kBoundaryAlternative = "=_demo_alt_91c2";

// Only the exact string "UTF-8" takes the UTF-8 path; every other charset, such as
// "ks_c_5601-1987", goes through the CP949 converter.
QByteArray charsetBytes(const QString& text, const char* charset) {
    if (QByteArray(charset) == "UTF-8") return text.toUtf8();
    return QByteArray::fromStdString(platform::codepage::utf8ToCp949(text.toStdString()));
}

// An encoded word for a header (plain ASCII stays as it is).
QByteArray headerText(const QString& text, const char* charset = "UTF-8") {
    // Any character at or above 128 switches to an encoded word: "Emily Carter" is sent as is,
    // while a Korean name becomes =?UTF-8?B?…?= holding the charset's bytes in base64.
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) return text.toLatin1();
    return QByteArray("=?") + charset + "?B?" + charsetBytes(text, charset).toBase64() + "?=";
}

// Cuts base64 text into lines of at most 76 characters, each ending in "\n": 200 characters give
// lines of 76, 76 and 48; an empty input gives an empty result.
QByteArray wrapped(const QByteArray& base64) {
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76) out += base64.mid(i, 76) + "\n";
    return out;
}

// The charset label and the encoded bytes come from the same argument, so they always agree.
QByteArray textPart(const char* subtype, const QString& text, const char* charset) {
    return QByteArray("Content-Type: text/") + subtype + "; charset=" + charset +
           "\nContent-Transfer-Encoding: base64\n\n" +
           wrapped(charsetBytes(text, charset).toBase64());
}

// Draws a 96×64 picture in memory and returns it as PNG bytes, the content of any ".png"
// attachment.
QByteArray picture() {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(QColor(0x87, 0xce, 0xeb));
    QPainter painter(&image);
    painter.setBrush(QColor(0x2e, 0x8b, 0x57));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(
        QPolygon({QPoint(0, 64), QPoint(40, 14), QPoint(70, 40), QPoint(96, 20), QPoint(96, 64)}));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The type follows the name's suffix, matched case-sensitively; a name with no known suffix, such
// as ".txt", gets a short UTF-8 text naming the file.
QByteArray attachmentPart(const QString& name) {
    QByteArray type = "text/plain; charset=UTF-8";
    QByteArray content;
    if (name.endsWith(QLatin1String(".png"))) {
        type = "image/png";
        content = picture();
    } else if (name.endsWith(QLatin1String(".csv"))) {
        type = "text/csv; charset=UTF-8";
        content =
            QStringLiteral("지역,3분기,전년 대비\n서울,1250,+8%\n부산,640,+3%\n대구,410,-2%\n")
                .toUtf8();
    } else if (name.endsWith(QLatin1String(".ics"))) {
        type = "text/calendar; charset=UTF-8";
        content =
            "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY:Quarterly partner review\n"
            "DTSTART:20261112T010000Z\nEND:VEVENT\nEND:VCALENDAR\n";
    } else {
        content = QStringLiteral(
                      "%1\n\n데모 메일함의 첨부 파일입니다.\nAn attachment of the demo "
                      "mailbox.\n")
                      .arg(name)
                      .toUtf8();
    }
    const QByteArray encodedName = headerText(name);
    return "Content-Type: " + type + "; name=\"" + encodedName +
           "\"\nContent-Disposition: attachment; filename=\"" + encodedName +
           "\"\nContent-Transfer-Encoding: base64\n\n" + wrapped(content.toBase64());
}

// The "+0900" is fixed text, so the caller must pass a time already in UTC+9; the C locale keeps
// weekday and month names in English.
QByteArray rfc2822Date(const QDateTime& when) {
    return QLocale::c()
        .toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0900"))
        .toLatin1();
}

}  // namespace

QByteArray composeDemoMail(const DemoMail& mail, const QDateTime& received) {
    // Converting to a fixed UTC+9 zone makes the printed clock time match the "+0900" suffix; the
    // same value also seeds the Message-ID.
    const QDateTime kst = received.toTimeZone(QTimeZone(9 * 3600));
    const QByteArray date = rfc2822Date(kst);
    const QString body = QString::fromUtf8(mail.body);
    const char* charset = mail.charset;

    QByteArray content;
    // The plain alternative is derived from the HTML and placed first, because the last
    // alternative is the preferred one.
    if (mail.html) {
        const QString plain = QTextDocumentFragment::fromHtml(body).toPlainText();
        content = QByteArray("Content-Type: multipart/alternative; boundary=\"") +
                  kBoundaryAlternative + "\"\n\n--" + kBoundaryAlternative + "\n" +
                  textPart("plain", plain, charset) + "\n--" + kBoundaryAlternative + "\n" +
                  textPart("html", body, charset) + "\n--" + kBoundaryAlternative + "--\n";
    } else {
        content = textPart("plain", body, charset);
    }
    if (mail.attachment) {
        content = QByteArray("Content-Type: multipart/mixed; boundary=\"") + kBoundaryMixed +
                  "\"\n\nThis is a multi-part message in MIME format.\n\n--" + kBoundaryMixed +
                  "\n" + content + "\n--" + kBoundaryMixed + "\n" +
                  attachmentPart(QString::fromUtf8(mail.attachment)) + "\n--" + kBoundaryMixed +
                  "--\n";
    }
    const QString fromName = QString::fromUtf8(mail.fromName);
    // Mail from the demo's own address counts as sent and goes to the team address; every other
    // mail is addressed to the own address.
    const bool sent = QByteArray(mail.fromAddress) == "me@pelorin.example";
    QByteArray message;
    message += "Received: from mx.example.net by mail.pelorin.example; " + date + "\n";
    message += "From: " + headerText(fromName, charset) + " <" + mail.fromAddress + ">\n";
    message += sent ? QByteArray("To: team@hanbit.example\n")
                    : QByteArray("To: =?UTF-8?B?") + QStringLiteral("나").toUtf8().toBase64() +
                          "?= <me@pelorin.example>\n";
    message += "Subject: " + headerText(QString::fromUtf8(mail.subject), charset) + "\n";
    message += "Date: " + date + "\n";
    message += "Message-ID: <" + QByteArray::number(kst.toSecsSinceEpoch()) + "." +
               QByteArray(mail.fromAddress).replace('@', '.') + "@demo.pelorin.example>\n";
    message += "MIME-Version: 1.0\n";
    // The content opens with its own Content-Type line, so it completes the header block.
    message += content;
    return message;
}

int ensureDemoMailbox(const std::filesystem::path& profileDir) {
    std::error_code ec;
    std::filesystem::create_directories(platform::paths::registryDir(), ec);
    // An existing profile.db means the mailbox was made before: nothing is written and 0 is
    // returned.
    if (std::filesystem::exists(profileDir / "profile.db", ec)) return 0;

    store::createDefaultProfile(profileDir, store::kDefaultStoreName);
    store::Profile profile(profileDir);
    const auto stores = profile.stores();
    if (stores.empty()) return 0;
    const std::string top = stores.front().entryId;

    // Finds (or makes) the folder "a/b" below the store.
    auto folderFor = [&](const std::string& path) {
        // Walks the path one "/"-separated level at a time from the store's top folder, matching
        // sub-folders by exact name and creating a mail folder where none matches; for "a/b" it
        // resolves a under the top, then b under a. When names repeat, the last match wins.
        std::string parent = top;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            const std::string name = path.substr(start, slash - start);
            std::string found;
            for (const auto& f : profile.subFolders(parent))
                if (f.name == name) found = f.entryId;
            if (found.empty())
                found = profile.createFolder(parent, name, store::kMailItems).entryId;
            parent = found;
            start = slash + 1;
        }
        return parent;
    };

    const QDateTime now = QDateTime::currentDateTimeUtc();
    int written = 0;
    // Oldest first, so that arrival order follows the dates.
    auto mails = demoMails();
    // Sorts a copy, largest hoursAgo first: the 130-hour mail is added first, the 1-hour mail
    // last; stable_sort keeps list order for ties such as the two at 8 hours.
    std::stable_sort(mails.begin(), mails.end(),
                     [](const DemoMail& a, const DemoMail& b) { return a.hoursAgo > b.hoursAgo; });
    for (const DemoMail& mail : mails) {
        // Received time is hoursAgo hours before one shared now: 26 hours is 93600 seconds; the
        // cast to qint64 comes before the multiplication.
        const QByteArray bytes = composeDemoMail(mail, now.addSecs(-qint64(mail.hoursAgo) * 3600));
        profile.addMessage(folderFor(mail.folder),
                           std::string_view(bytes.constData(), bytes.size()), mail.seen);
        ++written;
    }
    return written;
}

}  // namespace mailclient::app::demo
