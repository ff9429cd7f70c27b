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
    // The same for the message in the open file `fd`, which it takes over
    // (closed with it, or at once on failure), from the file's start;
    // `headerBlock` is the file's header block as the caller read it. The
    // parts' contents stay ranges of the file, read only when asked for, so
    // a message of any size costs little memory. The file is kept open while
    // the message lives: a file renamed over it meanwhile does not change it.
    static MimeMessage parseFile(int fd, std::string_view headerBlock);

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
    // that ends them; after a change, those of the changed message as it is
    // written (as GMime would write it, for one that cannot be written).
    std::string headerBlock() const;
    std::string header(std::string_view name) const;  // raw value of a header, "" if none
    // The plain text, or the HTML's text when there is none; with `maxBytes`,
    // made from at most that many decoded bytes of the part (nothing after
    // them is decoded), so that a huge body can be read in part. `more`
    // (when given) tells whether the part has bytes beyond them.
    std::string body(std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                     bool* more = nullptr) const;
    // "" for a message without an HTML part; `maxBytes` and `more` as for body.
    std::string htmlBody(std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                         bool* more = nullptr) const;
    // The number of decoded bytes of the HTML part, counted up to `atMost`
    // (nothing after them is decoded); 0 without one.
    std::size_t htmlBodyBytes(std::size_t atMost) const;
    // Decoded once and kept until the next change; the reference holds until then.
    const std::vector<AttachmentInfo>& attachments() const;
    std::string attachmentContent(std::size_t index) const;  // decoded bytes
    // Writes the attachment's decoded bytes to the open file `fd` as they are
    // decoded, never whole in memory: 0, or the system's error (errno) of a
    // write that failed.
    int writeAttachmentTo(std::size_t index, int fd) const;
    int importance() const;             // 0 low, 1 normal, 2 high
    bool readReceiptRequested() const;  // Disposition-Notification-To or Return-Receipt-To

    void setSubject(const std::string& utf8);
    // The message becomes a plain-text message (its HTML part is dropped).
    void setBody(const std::string& utf8);
    // Replaces the HTML text; "" drops the HTML part and keeps the plain text.
    void setHtmlBody(const std::string& utf8);
    void deleteAttachment(std::size_t index);
    void addAttachment(const std::string& fileName, std::string_view bytes);
    // The same with the content of the open file `fd` (taken over, kept open
    // while the message lives), read from its start when the message is written.
    void addAttachmentFile(const std::string& fileName, int fd);
    void setAttachmentDisplayName(std::size_t index, const std::string& utf8);

    // Whether the message can be written back faithfully: every field of its
    // header but those changed, each on its own lines, then the empty line;
    // for a change of the subject alone every other byte as it was. GMime
    // writes a message back (with LF line ends). One that GMime would not
    // write back as it was (a damaged header: a line that is no field, a NUL
    // byte in a field, a field cut short so that no empty line would end the
    // header, also in a part) is written from its own bytes with the new
    // subject spliced in when nothing but the subject changed, and not at all
    // otherwise: serialize, writeTo and serializedSize then throw
    // StoreError(InvalidInput) and write nothing.
    bool canWriteBack() const;
    // The whole message as bytes.
    std::string serialize() const;
    // Writes it to the open file `fd` as it is made, never whole in memory:
    // 0, or the system's error (errno) of a write that failed.
    int writeTo(int fd) const;
    // The size of serialize(), counted without making it.
    std::size_t serializedSize() const;
    // True for a message parsed from its file (parseFile), whose parts are
    // read from that file.
    bool readsFromFile() const;

private:
    struct Impl;
    explicit MimeMessage(std::unique_ptr<Impl> impl);
    // `owned` (null or the string that `bytes` views) may be moved from.
    static MimeMessage parse(std::string_view bytes, std::string* owned);

    std::unique_ptr<Impl> impl_;
};

}  // namespace mailclient::store
