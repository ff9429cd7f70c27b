// A mail's attachments: count, 1-based items, adding a file, deleting.
#pragma once

#include "mailclient/model/model_object.h"

#include <QString>
#include <memory>

namespace mailclient::model {

class Attachment;
class MailItem;

// Attachment types of Attachments.Add.
enum AttachmentType : int { olByValue = 1, olByReference = 4, olEmbeddeditem = 5 };

class Attachments : public ModelObject, public std::enable_shared_from_this<Attachments> {
    Q_OBJECT
public:
    explicit Attachments(std::shared_ptr<MailItem> item);
    int Class() const override { return olAttachments; }

    int Count() const;
    std::shared_ptr<Attachment> Item(int index);  // 1-based
    // Attaches a copy of the file; `displayName` empty keeps the file's name.
    std::shared_ptr<Attachment> Add(const QString& source, int type = olByValue, int position = 0,
                                    const QString& displayName = {});
    void Remove(int index);

private:
    std::shared_ptr<MailItem> item_;
};

class Attachment : public ModelObject {
    Q_OBJECT
public:
    Attachment(std::shared_ptr<MailItem> item, int index);
    int Class() const override { return olAttachment; }

    int Index() const { return index_; }
    QString FileName() const;
    QString DisplayName() const;
    void setDisplayName(const QString& name);
    int32_t Size() const;
    void SaveAsFile(const QString& path) const;
    // Removes the attachment from the mail (saved with the mail's Save).
    void Delete();

private:
    void check() const;
    std::shared_ptr<MailItem> item_;
    int index_;  // 1-based; 0 once deleted
};

}  // namespace mailclient::model
