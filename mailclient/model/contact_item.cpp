/*
 * Reads a contact's fields from its vCard file on every call: card() finds the file by entry id,
 * reads at most kContactCardLimit bytes and parses them, so nothing is cached between calls.
 */
#include "mailclient/model/contact_item.h"

#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/maildir.h"

namespace mailclient::model {

ContactItem::ContactItem(std::shared_ptr<Session> session, std::string entryId)
    : Item(std::move(session), std::move(entryId)) {}

store::Contact ContactItem::card() const {
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    return store::parseVCard(fromStore(
        [&] { return store::maildir::readFileStart(info.path, store::kContactCardLimit); }));
}

QString ContactItem::email(std::size_t index) const {
    auto c = card();
    // Indices are 0-based into the card's address list; a missing slot, such as index 2 on a card
    // with two addresses, gives an empty string.
    return index < c.emails.size() ? QString::fromStdString(c.emails[index]) : QString();
}

QString ContactItem::FullName() const {
    return QString::fromStdString(card().fullName);
}
QString ContactItem::Email1Address() const {
    return email(0);
}
QString ContactItem::Email2Address() const {
    return email(1);
}
QString ContactItem::Email3Address() const {
    return email(2);
}

int32_t ContactItem::Size() const {
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    // With an error code, file_size reports uintmax_t(-1) on failure instead of throwing.
    std::error_code ec;
    return int32_t(std::filesystem::file_size(info.path, ec));
}

}  // namespace mailclient::model
