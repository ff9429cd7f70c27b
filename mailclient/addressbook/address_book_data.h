// The contents of one opened address book: its entries in file order, with
// texts in the system code page and the entry identifiers handed out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mailclient/addressbook/vcard_reader.h"
#include "mailclient/addressbook/wab_interfaces.h"

namespace wab {

struct BookEntry {
    LONG objectType = MAPI_MAILUSER;   // MAPI_MAILUSER or MAPI_DISTLIST
    std::string displayName;           // code page 949
    std::optional<std::string> email;  // code page 949; none for a contact without one
    std::vector<BYTE> entryId;
};

struct AddressBookData {
    std::vector<BookEntry> entries;
    std::vector<BYTE> containerId;

    // A group becomes a distribution list, every other card a mail user
    // whose address is its preferred one.
    static std::shared_ptr<const AddressBookData> fromContacts(
        const std::vector<VCardContact>& contacts);

    const BookEntry* find(ULONG size, const ENTRYID* id) const;
    bool isContainer(ULONG size, const ENTRYID* id) const;
};

}  // namespace wab
