/*
 * Exposes a mail item's MIME attachments as a collection with 1-based positions. Attachments makes
 * Attachment objects that hold only the item and a position, so every Attachment call reads the
 * item's current list. check raises kNotFound once that position is past the end of the list or
 * has been zeroed by Delete. Every change goes through the item's MimeMessage and is followed by
 * markChanged.
 */
#include "mailclient/model/attachments.h"

#include "mailclient/model/mail_item.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/store/message_load.h"

#include <fcntl.h>

#include <QFile>
#include <QFileInfo>

namespace mailclient::model {

Attachments::Attachments(std::shared_ptr<MailItem> item) : item_(std::move(item)) {}

int Attachments::Count() const {
    return item_->attachmentCount();
}

std::shared_ptr<Attachment> Attachments::Item(int index) {
    int count = Count();
    // Positions run from 1 to Count, so both 0 and Count+1 raise an out-of-bounds error.
    if (index < 1 || index > count) raiseOutOfBounds(index, count);
    return std::make_shared<Attachment>(item_, index);
}

std::shared_ptr<Attachment> Attachments::Add(const QString& source, int type, int,
                                             const QString& displayName) {
    // Only by-value attachment is accepted, with 0 taken as by value; the position argument is
    // ignored.
    if (type != olByValue && type != 0)
        raise(vb::kInvalidProcedureCall,
              QStringLiteral("파일 자체를 첨부하는 방식만 쓸 수 있습니다."));
    auto& mime = item_->mime();
    const std::string name = QFileInfo(source).fileName().toStdString();
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        raise(kOperationFailed, QStringLiteral("파일을 읽을 수 없습니다: %1").arg(source));
    // Files of up to kParsedInMemoryUpTo bytes are copied into the message at once.
    if (file.size() <= qint64(store::kParsedInMemoryUpTo)) {
        const QByteArray bytes = file.readAll();
        mime.addAttachment(name, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } else {
        // A large file (the whole spam mail kept as an attachment, say) is
        // not held: its content is read from the open file when the mail is
        // written, as it is encoded.
        const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            raise(kOperationFailed, QStringLiteral("파일을 읽을 수 없습니다: %1").arg(source));
        mime.addAttachmentFile(name, fd);
    }
    item_->markChanged();
    // The new attachment is taken to be the last one, so its 1-based position equals the new
    // count.
    int index = int(mime.attachments().size());
    if (!displayName.isEmpty())
        mime.setAttachmentDisplayName(std::size_t(index - 1), displayName.toStdString());
    return std::make_shared<Attachment>(item_, index);
}

void Attachments::Remove(int index) {
    // Remove goes through Item, so a bad position raises out of bounds before anything is deleted.
    Item(index)->Delete();
}

Attachment::Attachment(std::shared_ptr<MailItem> item, int index)
    : item_(std::move(item)), index_(index) {}

void Attachment::check() const {
    if (index_ < 1 || index_ > int(item_->mime().attachments().size()))
        raise(kNotFound, QStringLiteral("첨부 파일이 더 이상 없습니다."));
}

QString Attachment::FileName() const {
    check();
    return QString::fromStdString(item_->mime().attachments()[std::size_t(index_ - 1)].fileName);
}

QString Attachment::DisplayName() const {
    check();
    return QString::fromStdString(item_->mime().attachments()[std::size_t(index_ - 1)].displayName);
}

void Attachment::setDisplayName(const QString& name) {
    check();
    item_->mime().setAttachmentDisplayName(std::size_t(index_ - 1), name.toStdString());
    item_->markChanged();
}

int32_t Attachment::Size() const {
    check();
    // The size is cut to 32 bits.
    return int32_t(item_->mime().attachments()[std::size_t(index_ - 1)].size);
}

void Attachment::SaveAsFile(const QString& path) const {
    check();
    const store::MimeMessage& mime = item_->mime();
    // A failed open or any non-zero result from writeAttachmentTo raises kOperationFailed.
    QFile file(path);
    // Written as it is decoded: an attachment of any size is never held whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        fromStore([&] { return mime.writeAttachmentTo(std::size_t(index_ - 1), file.handle()); }) !=
            0)
        raise(kOperationFailed, QStringLiteral("첨부 파일을 저장할 수 없습니다: %1").arg(path));
}

void Attachment::Delete() {
    check();
    item_->mime().deleteAttachment(std::size_t(index_ - 1));
    item_->markChanged();
    // Zeroing the position makes every later call on this object fail check.
    index_ = 0;
}

}  // namespace mailclient::model
