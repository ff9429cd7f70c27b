// The actions on one mail that the user starts from the toolbar or the check
// log: make its sender a friend, make its sender a spammer, block its
// subject. Each reads the sender through the message reader, may ask in a
// dialog (unless the user chose not to be asked), changes the user's lists,
// moves the mail, and writes the lists it changed (list_saves.h: at the end
// of the whole action when a caller runs it over several mails).
//
// Each returns False (0) for an item that is not a mail and leaves it alone;
// otherwise True (-1), also when the user cancelled the friend or spammer
// dialog. The subject action returns the block dialog's answer. Moving the
// mail may fail (a missing folder): the list change stands. None throws.
#pragma once

#include <cstdint>
#include <memory>

namespace mailclient::model {
class Item;
}

namespace actions {

using ItemPtr = std::shared_ptr<mailclient::model::Item>;

// Adds the sender to the friend list, takes the same entry off the spammer
// list and moves the mail into the Inbox.
int16_t AddSenderToFriendList(const ItemPtr& item);
// Adds the sender to the spammer list, takes the same entry off the friend
// list, marks the mail read and moves it into the default spam folder.
int16_t AddSenderToSpammerList(const ItemPtr& item);
// After the block dialog's OK (or without asking): marks the mail read, moves
// it into the default spam folder, adds a block rule on the subject ("메일제목"
// contains it) and, as the user chose, the sender to the spammer list.
int16_t AddSubjectToSpamFilter(const ItemPtr& item);

}  // namespace actions
