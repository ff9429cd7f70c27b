// Reading a header block: fields, addresses and dates.
#pragma once

#include "mailclient/model/store/mime_types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mailclient::store {

// The fields of a header block in order: name and raw (folded) value.
// With `keep`, only the fields whose names it accepts are copied out, the
// others skipped with their continuation lines.
std::vector<std::pair<std::string, std::string>> splitHeaderFields(
    std::string_view block, bool (*keep)(std::string_view name) = nullptr);

// The raw value of the first field with that name (case-insensitive), or "".
std::string findField(const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view name);

// The mailboxes of an address header (groups are flattened), names in UTF-8.
std::vector<Mailbox> parseAddresses(std::string_view rawValue);
// The same read by GMime's address parser whatever the text; parseAddresses
// reads plain lists of plain addresses itself and gives what this gives.
std::vector<Mailbox> parseAddressesWithGMime(std::string_view rawValue);

// A date header value (or the part after ';' of a Received: line) as time.
std::optional<std::time_t> parseDate(std::string_view rawValue);

// The sender of a header block: the first From mailbox, else the first
// Sender mailbox. The object model and the mail-access library both take the
// sender from here, so they name the same one.
Mailbox senderOf(std::string_view block);
// The same for the fields of a block already split.
Mailbox senderOf(const std::vector<std::pair<std::string, std::string>>& fields);

// The name a mailbox is shown with: its display name, else its address.
std::string shownName(const Mailbox& mailbox);

// Subject, first sender and received time of a header block.
HeaderSummary summarizeHeaders(std::string_view block);
// Its received time alone (as summarizeHeaders gives it), without decoding
// the texts: for lists that order many messages by date.
std::optional<std::time_t> receivedTimeOf(std::string_view block);
// Its subject alone (as summarizeHeaders gives it): the check of a mail reads
// the subject without the sender and the date.
std::string subjectOf(std::string_view block);

// The header block with CR LF line ends and no trailing empty line.
std::string headerBlockCrLf(std::string_view block);

}  // namespace mailclient::store
