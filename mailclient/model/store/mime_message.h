// One message parsed with GMime: its texts, recipients and attachments, and
// the changes the object model makes (subject, bodies, attachments), written
// back out as a complete new message.
#pragma once

#include "mailclient/model/store/mime_types.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store {

class MimeMessage {
public:
    // Parses a message; throws StoreError(InvalidInput) when GMime finds none.
    static MimeMessage parse(std::string_view bytes);
    // The same for bytes the message may keep (moved, not copied).
    static MimeMessage parseOwned(std::string bytes);

    // The body of a message that is one plain-text part of ASCII bytes in
    // no transfer encoding, read straight from its bytes: what body(maxBytes)
    // of the parsed message gives (and it has no HTML), without building its
    // MIME tree. Nothing for any other message.
    static std::optional<std::string> plainBodyOf(std::string_view bytes, std::size_t maxBytes);

    MimeMessage(MimeMessage&&) noexcept;
    MimeMessage& operator=(MimeMessage&&) noexcept;
    ~MimeMessage();

    std::string subject() const;
    Mailbox sender() const;                     // first From (or Sender) mailbox
    std::vector<Mailbox> replyTo() const;       // Reply-To mailboxes
    std::vector<Recipient> recipients() const;  // To, then Cc, then Bcc
    // The message's header lines as its bytes hold them (Content-* fields
    // included, folded lines kept), CR LF separated, without the empty line
    // that ends them; after a change, those of the changed message.
    std::string headerBlock() const;
    std::string header(std::string_view name) const;  // raw value of a header, "" if none
    // The plain text, or the HTML's text when there is none; with `maxBytes`,
    // made from at most that many decoded bytes of the part (nothing after
    // them is decoded), so that a huge body can be read in part.
    std::string body(std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const;
    // "" for a message without an HTML part; `maxBytes` as for body.
    std::string htmlBody(std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const;
    // Decoded once and kept until the next change; the reference holds until then.
    const std::vector<AttachmentInfo>& attachments() const;
    std::string attachmentContent(std::size_t index) const;  // decoded bytes
    int importance() const;                                  // 0 low, 1 normal, 2 high
    bool readReceiptRequested() const;  // Disposition-Notification-To or Return-Receipt-To

    void setSubject(const std::string& utf8);
    // The message becomes a plain-text message (its HTML part is dropped).
    void setBody(const std::string& utf8);
    // Replaces the HTML text; "" drops the HTML part and keeps the plain text.
    void setHtmlBody(const std::string& utf8);
    void deleteAttachment(std::size_t index);
    void addAttachment(const std::string& fileName, std::string_view bytes);
    void setAttachmentDisplayName(std::size_t index, const std::string& utf8);

    // The whole message as bytes (LF line ends).
    std::string serialize() const;

private:
    struct Impl;
    explicit MimeMessage(std::unique_ptr<Impl> impl);
    // `owned` (null or the string that `bytes` views) may be moved from.
    static MimeMessage parse(std::string_view bytes, std::string* owned);
    std::unique_ptr<Impl> impl_;
};

// The text of an HTML document: tags dropped, line breaks kept, entities decoded.
std::string htmlToText(std::string_view html);

}  // namespace mailclient::store
