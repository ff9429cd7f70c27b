// A mail (class 43): texts read from its MIME file, changes kept in memory
// until Save writes a complete new file in place of the old one.
#pragma once

#include "mailclient/model/item.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/mime_types.h"
#include "mailclient/model/store/profile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace mailclient::model {

class MailItem : public Item {
    Q_OBJECT
public:
    MailItem(std::shared_ptr<Session> session, std::string entryId);
    int Class() const override { return olMail; }

    QString Subject() const override;
    void setSubject(const QString& subject) override;
    QString Body() const override;
    void setBody(const QString& body) override;
    QString HTMLBody() const override;
    void setHTMLBody(const QString& html) override;
    int32_t Size() const override;
    int Importance() const override;
    bool ReadReceiptRequested() const override;
    QDateTime ReceivedTime() const override;
    QString SenderName() const override;
    QString SenderEmailAddress() const override;
    std::shared_ptr<model::Attachments> Attachments() override;
    void Save() override;
    void SaveAs(const QString& path, int type = olMSG) override;
    void Display() override;
    bool Saved() const { return !dirty_; }

    // Body and HTMLBody made from at most the first `maxBytes` decoded bytes
    // of their part: what a filter reads or a window shows of a mail too
    // large to read whole. `more` (when given) tells whether the part has
    // bytes beyond them.
    QString BodyStart(std::size_t maxBytes, bool* more = nullptr) const;
    QString HTMLBodyStart(std::size_t maxBytes, bool* more = nullptr) const;
    // True when the HTML part has more than `bytes` decoded bytes (counted no
    // further than that).
    bool HTMLBodyLargerThan(std::size_t bytes) const;

    // The number of attachments; a mail whose body was read as plain text
    // (without parsing it) has none and is not parsed for the answer.
    int attachmentCount() const;

    // The parsed message (with unsaved changes); throws when it can't be read.
    store::MimeMessage& mime() const;
    void markChanged() { dirty_ = true; }
    // The header block of the file at `path` as it was at `time`, read by the
    // caller: the first summary uses it when the file is still that one.
    void primeHeaderBlock(std::filesystem::path path, std::filesystem::file_time_type time,
                          std::string block);

private:
    const store::HeaderSummary& summary() const;
    std::filesystem::path currentPath() const;
    // Where the message's file is now and when it last changed.
    store::MessageInfo currentFile() const;

    mutable std::optional<store::HeaderSummary> summary_;
    // The subject read alone, for the file as of summaryTime_ when no summary
    // was made for it.
    mutable std::optional<std::string> subject_;
    mutable std::optional<std::string> primedBlock_;
    std::filesystem::path primedPath_;
    std::filesystem::file_time_type primedTime_;
    mutable std::filesystem::file_time_type summaryTime_;
    // The body of a plain-text mail as BodyStart(plainLimit_) reads it,
    // without parsing the mail (store::MimeMessage::plainBodyOf); nullptr
    // when the mail is not plain text (it is parsed then) or has unsaved
    // changes. `more` as for BodyStart.
    const std::string* plainBody(std::size_t maxBytes, bool* more = nullptr) const;
    // True when the current file's body was read as plain text and nothing changed.
    bool knownPlainText() const;
    // Checked for the file at plainPath_ as of plainTime_: the body, or
    // nothing for a mail that is not plain text.
    mutable std::optional<std::optional<std::string>> plainBody_;
    mutable std::filesystem::path plainPath_;
    mutable std::filesystem::file_time_type plainTime_;
    mutable std::size_t plainLimit_ = 0;
    // The file goes on after the plainLimit_ bytes of body read.
    mutable bool plainMore_ = false;
    mutable std::optional<store::MimeMessage> mime_;
    mutable std::filesystem::path loadedPath_;
    mutable std::filesystem::file_time_type loadedTime_;
    // The loaded message is a header cut at its limit, without the rest of
    // the file (store::maildir::readMessage): it is never saved over the file.
    mutable bool loadedCut_ = false;
    bool dirty_ = false;
    std::weak_ptr<model::Attachments> attachments_;
};

}  // namespace mailclient::model
