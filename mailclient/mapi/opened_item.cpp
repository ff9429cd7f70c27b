/*
 * Builds the items the C exports read from. A parsed MIME message, a raw header block or a contact
 * card is turned into texts keyed by string id and a list of recipients. Everything is converted
 * to code page 949 once, when the item is made, so later calls only copy bytes. Recipients are
 * kept in one vector, and the walk keeps, per type, an index into it from which the next recipient
 * of that type is searched.
 */
#include "mailclient/mapi/opened_item.h"

#include "mailclient/model/store/charset_text.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/header_text.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/vcard.h"
#include "pelorin_mapi.h"
#include "platform/core/codepage.h"

#include <strings.h>

namespace mailclient::mapi {
namespace {

std::string toCp949(const std::string& utf8) {
    // ASCII is the same in both; most texts need no converter.
    if (store::isAscii(utf8)) return utf8;
    return platform::codepage::utf8ToCp949(utf8);
}

bool validType(int32_t type) {
    return type == MAPI_TO || type == MAPI_CC || type == MAPI_BCC;
}

bool nameIs(std::string_view name, const char* wanted, std::size_t size) {
    // The length is compared first, so strncasecmp never reads past the name, and a longer name
    // such as "Toast" can't match "To".
    return name.size() == size && strncasecmp(name.data(), wanted, size) == 0;
}

// The fields an opened mail's texts and recipients come from; the others
// (most of a header: Received, DKIM, ...) are not copied out.
bool isAddressField(std::string_view name) {
    return nameIs(name, "From", 4) || nameIs(name, "Sender", 6) || nameIs(name, "Reply-To", 8) ||
           nameIs(name, "To", 2) || nameIs(name, "Cc", 2) || nameIs(name, "Bcc", 3);
}

}  // namespace

std::string headerBlockToCp949(std::string_view block) {
    // ASCII lines are the same in UTF-8 and CP949: most blocks need no pass.
    if (store::isAscii(block)) return std::string(block);
    std::string out;
    std::size_t pos = 0;
    // The <= lets a block ending in CR LF yield one last empty line, so that ending survives:
    // "A\r\nB\r\n" gives "A", "B" and "", joined back with CR LF.
    while (pos <= block.size()) {
        std::size_t eol = block.find("\r\n", pos);
        if (eol == std::string_view::npos) eol = block.size();
        // Each line goes through bytesToUtf8 on its own, so its bytes are judged apart from the
        // other lines.
        out += toCp949(store::bytesToUtf8(block.substr(pos, eol - pos)));
        if (eol == block.size()) break;
        out += "\r\n";
        pos = eol + 2;
    }
    return out;
}

OpenedItem OpenedItem::fromMail(const store::MimeMessage& message) {
    OpenedItem item;
    store::Mailbox sender = message.sender();
    item.texts_[PELORIN_MAPI_SENDER_NAME] = toCp949(store::shownName(sender));
    item.texts_[PELORIN_MAPI_SENDER_EMAIL] = toCp949(sender.address);
    item.texts_[PELORIN_MAPI_TRANSPORT_HEADERS] = headerBlockToCp949(message.headerBlock());
    std::string replyTo;
    for (const store::Mailbox& mailbox : message.replyTo()) {
        // Only addresses are joined here, separated by "; ", and the names are dropped.
        if (!replyTo.empty()) replyTo += "; ";
        replyTo += mailbox.address;
    }
    item.texts_[PELORIN_MAPI_REPLY_TO] = toCp949(replyTo);
    for (const store::Recipient& r : message.recipients())
        item.recipients_.push_back(
            {int32_t(r.type), toCp949(r.mailbox.address), toCp949(store::shownName(r.mailbox))});
    return item;
}

OpenedItem OpenedItem::fromHeaderBlock(std::string_view block) {
    OpenedItem item;
    const auto fields = store::splitHeaderFields(block, isAddressField);
    const store::Mailbox sender = store::senderOf(fields);
    item.texts_[PELORIN_MAPI_SENDER_NAME] = toCp949(store::shownName(sender));
    item.texts_[PELORIN_MAPI_SENDER_EMAIL] = toCp949(sender.address);
    std::string headers = store::headerBlockCrLf(block);
    // The ASCII test skips the line pass, and headers is moved rather than copied.
    item.texts_[PELORIN_MAPI_TRANSPORT_HEADERS] =
        store::isAscii(headers) ? std::move(headers) : headerBlockToCp949(headers);
    std::string replyTo;
    for (const store::Mailbox& mailbox :
         store::parseAddresses(store::findField(fields, "Reply-To"))) {
        if (!replyTo.empty()) replyTo += "; ";
        replyTo += mailbox.address;
    }
    item.texts_[PELORIN_MAPI_REPLY_TO] = toCp949(replyTo);
    // To, then Cc, then Bcc; every field of a name counts (some mail repeats To:).
    const std::pair<const char*, store::RecipientType> kinds[] = {
        {"To", store::RecipientType::To},
        {"Cc", store::RecipientType::Cc},
        {"Bcc", store::RecipientType::Bcc}};
    // The outer loop over kinds puts all To recipients before Cc and Bcc. The inner loop over
    // every field keeps repeated fields, so To a, Cc b, To c gives a, c, b.
    for (const auto& [name, type] : kinds)
        for (const auto& [field, value] : fields)
            if (strcasecmp(field.c_str(), name) == 0)
                for (const store::Mailbox& m : store::parseAddresses(value))
                    item.recipients_.push_back(
                        {int32_t(type), toCp949(m.address), toCp949(store::shownName(m))});
    return item;
}

OpenedItem OpenedItem::fromContact(const store::Contact& contact) {
    OpenedItem item;
    item.contact_ = true;
    const int32_t ids[] = {PELORIN_MAPI_CONTACT_EMAIL1, PELORIN_MAPI_CONTACT_EMAIL2,
                           PELORIN_MAPI_CONTACT_EMAIL3};
    // Missing addresses become "", so each of the three ids always has a text. Addresses past the
    // third are dropped.
    for (std::size_t i = 0; i < 3; ++i)
        item.texts_[ids[i]] = i < contact.emails.size() ? toCp949(contact.emails[i]) : "";
    return item;
}

const std::string* OpenedItem::text(int32_t stringId) const {
    auto it = texts_.find(stringId);
    return it == texts_.end() ? nullptr : &it->second;
}

int32_t OpenedItem::recipientCount(int32_t type) const {
    int32_t count = 0;
    for (const RecipientEntry& r : recipients_)
        if (r.type == type) ++count;
    return count;
}

const RecipientEntry* OpenedItem::peekRecipient(int32_t type) const {
    // The type is checked before it indexes walk_, whose slot 0 is never used.
    if (!validType(type)) return nullptr;
    for (std::size_t i = walk_[type]; i < recipients_.size(); ++i)
        if (recipients_[i].type == type) return &recipients_[i];
    return nullptr;
}

const RecipientEntry* OpenedItem::nextRecipient(int32_t type) {
    const RecipientEntry* found = peekRecipient(type);
    if (!validType(type)) return nullptr;
    // The walk stores a vector index. With To a, Cc b, To c, after each call the To walk is 1,
    // then 3, then stays at 3 (the end) once nullptr comes back.
    walk_[type] = found ? std::size_t(found - recipients_.data()) + 1 : recipients_.size();
    return found;
}

}  // namespace mailclient::mapi
