#include "mailclient/app/message_preview.h"

#include "mailclient/app/header_elide.h"

#include "mailclient/model/attachments.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/model_object.h"
#include "platform/gui/text_layout_bounds.h"

#include <QColor>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace mailclient::app {

namespace {

// The pane reads at most this much of a mail's text or HTML part: more than
// it shows (a page's text is a share of it), and little memory and time
// whatever the mail's size.
constexpr std::size_t kShownBodyBytes = std::size_t(4) << 20;
// The last line of a text shown in part.
const QString kRestNotShown = QStringLiteral("… 본문이 길어 여기까지만 보여 줍니다.");

// Shows a mail's HTML without loading anything it points to (files on this
// machine or pictures on the net).
class MailBodyBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The colours a mail's HTML gives its page: the body's text and bgcolor
// attributes or the colour and background of its style. Invalid when unset.
struct PageColours {
    QColor text, background;
};

QColor colourIn(const QString& source, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(source);
    if (!m.hasMatch()) return {};
    const QColor colour = QColor::fromString(m.captured(1).trimmed());
    return colour.isValid() ? colour : QColor();
}

PageColours pageColoursOf(const QString& html) {
    static const QRegularExpression bodyTag(QStringLiteral("<body\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString tag = bodyTag.match(html).captured(0);
    if (tag.isEmpty()) return {};
    // An attribute's value, quoted or not.
    const QString attribute = QStringLiteral("\\b%1\\s*=\\s*[\"']?([#\\w]+)");
    const QString style = QStringLiteral("[;\"'\\s]%1\\s*:\\s*([#\\w(),.% ]+?)\\s*[;\"']");
    PageColours colours;
    colours.text = colourIn(tag, style.arg(QStringLiteral("color")));
    if (!colours.text.isValid())
        colours.text = colourIn(tag, attribute.arg(QStringLiteral("text")));
    colours.background = colourIn(tag, style.arg(QStringLiteral("background(?:-color)?")));
    if (!colours.background.isValid())
        colours.background = colourIn(tag, attribute.arg(QStringLiteral("bgcolor")));
    return colours;
}

}  // namespace

MessagePreview::MessagePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("messagePreview"));
    subject_ = new QLabel(this);
    subject_->setObjectName(QStringLiteral("subject"));
    QFont big = subject_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    subject_->setFont(big);
    subject_->setWordWrap(true);
    sender_ = new QLabel(this);
    sender_->setObjectName(QStringLiteral("sender"));
    received_ = new QLabel(this);
    attachments_ = new QLabel(this);
    attachments_->setObjectName(QStringLiteral("attachments"));
    attachments_->setWordWrap(true);
    for (QLabel* label : {subject_, sender_, received_, attachments_}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A header is text, whatever it looks like: read as markup it could
        // name a file of this machine as a picture, or nest tables.
        label->setTextFormat(Qt::PlainText);
    }
    body_ = new MailBodyBrowser(this);
    body_->setObjectName(QStringLiteral("body"));
    // Mail is not allowed to fetch anything or open links by itself.
    body_->setOpenLinks(false);
    body_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(subject_);
    layout->addWidget(sender_);
    layout->addWidget(received_);
    layout->addWidget(attachments_);
    layout->addWidget(body_, 1);
    clearItem();
}

void MessagePreview::clearItem() {
    subject_->clear();
    sender_->clear();
    received_->clear();
    attachments_->clear();
    attachments_->hide();
    body_->clear();
    setPageColours({}, {});
}

void MessagePreview::setPageColours(const QColor& text, const QColor& background) {
    // A mail is written for a page of its own colours, black on white where
    // it names none, whatever the desktop's colours are (light text of a dark
    // desktop on a mail's own white page could not be read, nor a mail's
    // black page under the desktop's black text).
    QPalette palette = body_->palette();
    const QColor page = background.isValid() ? background : QColor(Qt::white);
    const QColor ink = text.isValid() ? text : QColor(Qt::black);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, page);
        palette.setColor(group, QPalette::Text, ink);
    }
    body_->setPalette(palette);
}

void MessagePreview::showItem(const std::shared_ptr<model::Item>& item) {
    clearItem();
    if (!item) return;
    try {
        if (item->Class() != model::olMail && item->Class() != model::olMeetingRequest) {
            subject_->setText(elidedHeaderText(item->FullName()));
            sender_->setText(elidedHeaderText(item->Email1Address()));
            return;
        }
        subject_->setText(elidedHeaderText(item->Subject()));
        const QString name = item->SenderName(), address = item->SenderEmailAddress();
        sender_->setText(
            QStringLiteral("보낸 사람: %1")
                .arg(elidedHeaderText(name.isEmpty() || name == address
                                          ? address
                                          : QStringLiteral("%1 <%2>").arg(name, address))));
        const QDateTime received = item->ReceivedTime();
        if (received.isValid())
            received_->setText(
                QStringLiteral("받은 날짜: %1")
                    .arg(received.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        // The body first: a mail it finds to be plain text is not parsed
        // for the attachments then.
        showBody(*item);
        auto attachments = item->Attachments();
        if (attachments->Count() > 0) {
            QStringList names;
            for (int i = 1; i <= attachments->Count(); ++i) {
                auto a = attachments->Item(i);
                names << QStringLiteral("%1 (%2)").arg(
                    elidedHeaderText(a->DisplayName(), 100),
                    QLocale(QLocale::Korean).formattedDataSize(a->Size()));
            }
            attachments_->setText(QStringLiteral("첨부 파일: %1")
                                      .arg(elidedHeaderText(names.join(QStringLiteral(", ")),
                                                            2 * kShownHeaderLength)));
            attachments_->show();
        }
    } catch (const std::exception& e) {
        body_->setPlainText(
            QStringLiteral("메일을 읽을 수 없습니다: %1").arg(QString::fromUtf8(e.what())));
    }
}

void MessagePreview::showBody(const model::Item& item) {
    const auto* mail = dynamic_cast<const model::MailItem*>(&item);
    if (!mail) return;
    // A page beyond what Qt lays out quickly, or beyond what is read of it,
    // shows as the mail's text.
    bool more = false;
    const QString html = mail->HTMLBodyStart(kShownBodyBytes, &more);
    if (!html.isEmpty() && !more && gui::HtmlFitsTextLayout(html)) {
        const PageColours colours = pageColoursOf(html);
        setPageColours(colours.text, colours.background);
        body_->setHtml(html);
        return;
    }
    const QString text = mail->BodyStart(kShownBodyBytes, &more);
    body_->setPlainText(gui::TextFitForLayout(text, more, kRestNotShown));
}

QString MessagePreview::subjectText() const {
    return subject_->text();
}

QString MessagePreview::senderText() const {
    return sender_->text();
}

QString MessagePreview::receivedText() const {
    return received_->text();
}

QString MessagePreview::bodyText() const {
    return body_->toPlainText();
}

QString MessagePreview::attachmentsText() const {
    return attachments_->text();
}

}  // namespace mailclient::app
