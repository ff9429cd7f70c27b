// Plain data read from a message: addresses, recipients, attachments.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace mailclient::store {

struct Mailbox {
    std::string name;     // display name, UTF-8 (may be empty)
    std::string address;  // e-mail address
};

// Recipient kinds, numbered as the mail-access library numbers them.
enum class RecipientType { To = 1, Cc = 2, Bcc = 3 };

struct Recipient {
    RecipientType type;
    Mailbox mailbox;
};

struct AttachmentInfo {
    std::string fileName;     // from the Content-Disposition or Content-Type name
    std::string displayName;  // Content-Description, else the file name
    std::string contentType;  // "type/subtype"
    std::size_t size = 0;     // decoded size in bytes
};

// What a list of messages needs, read from the header block alone.
struct HeaderSummary {
    std::string subject;
    Mailbox sender;
    std::optional<std::time_t> receivedTime;  // first Received: date, else Date:
};

}  // namespace mailclient::store
