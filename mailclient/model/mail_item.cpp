#include "mailclient/model/mail_item.h"

#include "mailclient/model/application.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/message_load.h"

#include <QFile>
#include <limits>

namespace mailclient::model {

MailItem::MailItem(std::shared_ptr<Session> session, std::string entryId)
    : Item(std::move(session), std::move(entryId)) {}

std::filesystem::path MailItem::currentPath() const {
    return currentFile().path;
}

store::MessageInfo MailItem::currentFile() const {
    return fromStore([&] { return session_->profile().message(entryId_); });
}

store::MimeMessage& MailItem::mime() const {
    const store::MessageInfo file = currentFile();
    const std::filesystem::path& path = file.path;
    const auto time = file.modified;
    // Unsaved changes stay; otherwise follow the file when another program
    // replaced it (a rename keeps the bytes, so only the time matters).
    if (!mime_ || (!dirty_ && time != loadedTime_)) {
        bool cut = false;
        mime_.emplace(fromStore([&] { return store::loadMessage(path, &cut); }));
        loadedPath_ = path;
        loadedTime_ = time;
        loadedCut_ = cut;
    }
    return *mime_;
}

void MailItem::primeHeaderBlock(std::filesystem::path path, std::filesystem::file_time_type time,
                                std::string block) {
    primedPath_ = std::move(path);
    primedTime_ = time;
    primedBlock_ = std::move(block);
}

const store::HeaderSummary& MailItem::summary() const {
    if (mime_ && dirty_) {
        // Unsaved changes: the summary follows the message in memory.
        summary_ = store::summarizeHeaders(mime_->headerBlock() + "\r\n\r\n");
        return *summary_;
    }
    const store::MessageInfo file = currentFile();
    const std::filesystem::path& path = file.path;
    const auto time = file.modified;
    if (!summary_ || time != summaryTime_) {
        std::string block;
        if (primedBlock_ && path == primedPath_ && time == primedTime_)
            block = std::move(*primedBlock_);
        else
            block = fromStore([&] { return store::maildir::readHeaderBlock(path); });
        primedBlock_.reset();
        summary_ = store::summarizeHeaders(block);
        summaryTime_ = time;
    }
    return *summary_;
}

QString MailItem::Subject() const {
    if (mime_ && dirty_) return QString::fromStdString(summary().subject);
    // The check reads the subject of every mail and nothing else of the
    // summary: the subject alone is read, unless a summary is at hand.
    const store::MessageInfo file = currentFile();
    // A rename (a move, the read mark) keeps the bytes: as for mime(), only
    // the time tells a changed file.
    const bool current = file.modified == summaryTime_;
    if (summary_ && current) return QString::fromStdString(summary_->subject);
    if (!subject_ || !current) {
        std::string block;
        if (primedBlock_ && file.path == primedPath_ && file.modified == primedTime_)
            block = *primedBlock_;  // kept for the summary
        else
            block = fromStore([&] { return store::maildir::readHeaderBlock(file.path); });
        summary_.reset();
        subject_ = store::subjectOf(block);
        summaryTime_ = file.modified;
    }
    return QString::fromStdString(*subject_);
}

void MailItem::setSubject(const QString& subject) {
    mime().setSubject(subject.toStdString());
    dirty_ = true;
}

namespace {

// The client hands out texts with CR LF line ends: every LF not already after
// a CR gets one (a lone CR stays). One pass, so a body of many lines costs no
// more than its length.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
    }
    return out;
}

// A mail whose damaged header would not be written back as it was, changed
// beyond its subject, is refused whole: its file stays as it is.
void requireWritable(const store::MimeMessage& message) {
    if (!fromStore([&] { return message.canWriteBack(); }))
        raise(kOperationFailed,
              QStringLiteral("머리글이 손상된 메일이라 바꾼 내용을 저장할 수 없습니다."));
}

}  // namespace

QString MailItem::Body() const {
    return QString::fromStdString(withCrLf(mime().body()));
}

const std::string* MailItem::plainBody(std::size_t maxBytes, bool* more) const {
    if (more) *more = false;
    if (dirty_) return nullptr;
    const store::MessageInfo file = currentFile();
    if (mime_ && file.modified == loadedTime_) return nullptr;  // parsed already
    if (!plainBody_ || file.path != plainPath_ || file.modified != plainTime_ ||
        plainLimit_ != maxBytes) {
        // No more of the body is read than the answer takes.
        bool cut = false, whole = false;
        std::string bytes = fromStore(
            [&] { return store::maildir::readMessageStart(file.path, maxBytes, &cut, &whole); });
        plainBody_ = store::MimeMessage::plainBodyOf(bytes, maxBytes);
        plainPath_ = file.path;
        plainTime_ = file.modified;
        plainLimit_ = maxBytes;
        plainMore_ = !whole && !cut;
        if (!*plainBody_) {
            // Not plain text: parsed from the bytes at hand when they are the
            // whole message, else from its file when asked for.
            if (whole || cut) {
                mime_.emplace(
                    fromStore([&] { return store::MimeMessage::parseOwned(std::move(bytes)); }));
                loadedPath_ = file.path;
                loadedTime_ = file.modified;
                loadedCut_ = cut;
            }
            return nullptr;
        }
    }
    if (!*plainBody_) return nullptr;
    if (more) *more = plainMore_;
    return &**plainBody_;
}

QString MailItem::BodyStart(std::size_t maxBytes, bool* more) const {
    if (const std::string* plain = plainBody(maxBytes, more))
        return QString::fromStdString(withCrLf(*plain));
    return QString::fromStdString(withCrLf(mime().body(maxBytes, more)));
}

QString MailItem::HTMLBodyStart(std::size_t maxBytes, bool* more) const {
    if (more) *more = false;
    if (plainBody(maxBytes)) return QString();
    return QString::fromStdString(mime().htmlBody(maxBytes, more));
}

bool MailItem::HTMLBodyLargerThan(std::size_t bytes) const {
    if (knownPlainText()) return false;
    return bytes < std::numeric_limits<std::size_t>::max() &&
           mime().htmlBodyBytes(bytes + 1) > bytes;
}

void MailItem::setBody(const QString& body) {
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mime().setBody(text.toStdString());
    dirty_ = true;
}

QString MailItem::HTMLBody() const {
    return QString::fromStdString(mime().htmlBody());
}

void MailItem::setHTMLBody(const QString& html) {
    mime().setHtmlBody(html.toStdString());
    dirty_ = true;
}

int32_t MailItem::Size() const {
    // Changes that cannot be saved leave the file as it is.
    if (dirty_ && mime_ && mime_->canWriteBack())
        return int32_t(std::min<std::size_t>(mime_->serializedSize(), INT32_MAX));
    std::error_code ec;
    auto size = std::filesystem::file_size(currentPath(), ec);
    if (ec) raise(kNotFound, QStringLiteral("메일 파일이 없어졌습니다."));
    return int32_t(std::min<uintmax_t>(size, INT32_MAX));
}

int MailItem::Importance() const {
    return mime().importance();
}

bool MailItem::ReadReceiptRequested() const {
    return mime().readReceiptRequested();
}

QDateTime MailItem::ReceivedTime() const {
    if (auto t = summary().receivedTime) return QDateTime::fromSecsSinceEpoch(*t);
    std::error_code ec;
    auto path = currentPath();
    auto time = std::filesystem::last_write_time(path, ec);
    auto system = std::chrono::file_clock::to_sys(time);
    return QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count());
}

QString MailItem::SenderName() const {
    return QString::fromStdString(store::shownName(summary().sender));
}

QString MailItem::SenderEmailAddress() const {
    return QString::fromStdString(summary().sender.address);
}

bool MailItem::knownPlainText() const {
    if (dirty_ || !plainBody_ || !*plainBody_) return false;
    const store::MessageInfo file = currentFile();
    return file.path == plainPath_ && file.modified == plainTime_;
}

int MailItem::attachmentCount() const {
    // A mail read as plain text is one text part: it has no attachment.
    if (knownPlainText()) return 0;
    return int(mime().attachments().size());
}

std::shared_ptr<model::Attachments> MailItem::Attachments() {
    if (auto existing = attachments_.lock()) return existing;
    if (!knownPlainText()) mime();
    auto created = std::make_shared<model::Attachments>(
        std::static_pointer_cast<MailItem>(shared_from_this()));
    attachments_ = created;
    return created;
}

void MailItem::Save() {
    if (!dirty_ || !mime_) return;
    // Only the header of a mail whose header never ends was read: written
    // back, it would replace the whole file.
    if (loadedCut_)
        raise(kOperationFailed,
              QStringLiteral("머리글이 끝나지 않는 손상된 메일이라 바꿀 수 없습니다."));
    requireWritable(*mime_);
    // Written as it is made: the parts of a message parsed from its file are
    // copied from that file, never held whole.
    fromStore([&] {
        session_->profile().replaceMessage(entryId_, [&](int fd) { return mime_->writeTo(fd); });
    });
    dirty_ = false;
    std::error_code ec;
    loadedPath_ = currentPath();
    loadedTime_ = std::filesystem::last_write_time(loadedPath_, ec);
    // A message parsed from its file keeps the replaced file open; it is
    // read again from the new one when next asked for.
    if (mime_->readsFromFile()) mime_.reset();
    summary_.reset();
    subject_.reset();
    session_->messageRewritten(fromStore([&] { return session_->profile().message(entryId_); }));
}

void MailItem::SaveAs(const QString& path, int type) {
    const std::string text = type == olTXT ? Body().toStdString() : std::string();
    const store::MimeMessage* message = type == olTXT ? nullptr : &mime();
    if (message) requireWritable(*message);
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (written && message)
        written = message->writeTo(file.handle()) == 0;  // as it is made, never whole
    else if (written)
        written = file.write(text.data(), qint64(text.size())) == qint64(text.size());
    if (!written)
        raise(kOperationFailed, QStringLiteral("항목을 저장할 수 없습니다: %1").arg(path));
}

void MailItem::Display() {
    Application* app = session_->application();
    if (!app) raise(kOperationFailed, QStringLiteral("항목을 보여 줄 프로그램이 없습니다."));
    app->Inspectors()->Add(shared_from_this());
}

}  // namespace mailclient::model
