/*
 * Builds the shared, read-only contents of an address book from parsed contacts and looks
 * identifiers up in it. fromContacts numbers entries by their position, so each entry's identifier
 * encodes its index, while the container gets the reserved index 0xFFFFFFFF. find and isContainer
 * compare the caller's identifier bytes against these stored vectors.
 */
#include "mailclient/addressbook/address_book_data.h"

#include <cstring>

#include "platform/core/codepage.h"

namespace wab {
namespace {

constexpr std::uint32_t kContainerIndex = 0xFFFFFFFF;

// Four flag bytes, the provider's mark, the entry's index.
std::vector<BYTE> makeEntryId(std::uint32_t index) {
    std::vector<BYTE> id = {0, 0, 0, 0, 'P', 'W', 'A', 'B'};
    // The index is appended least significant byte first, giving a 12-byte identifier; index 258
    // adds the bytes 2, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) id.push_back(static_cast<BYTE>(index >> shift));
    return id;
}

bool sameId(const std::vector<BYTE>& id, ULONG size, const ENTRYID* entryId) {
    // A null identifier never matches, and the size is compared first so memcmp never reads past
    // either buffer.
    return entryId && size == id.size() && std::memcmp(entryId, id.data(), size) == 0;
}

}  // namespace

std::shared_ptr<const AddressBookData> AddressBookData::fromContacts(
    const std::vector<VCardContact>& contacts) {
    auto data = std::make_shared<AddressBookData>();
    data->containerId = makeEntryId(kContainerIndex);
    for (const VCardContact& c : contacts) {
        BookEntry e;
        e.objectType = c.isGroup ? MAPI_DISTLIST : MAPI_MAILUSER;
        e.displayName = platform::codepage::utf8ToCp949(c.displayName);
        if (!c.isGroup && !c.emails.empty())
            e.email = platform::codepage::utf8ToCp949(c.emails.front());
        // The index is the entry's position before push_back, so the first contact gets 0, the
        // next 1, and so on.
        e.entryId = makeEntryId(static_cast<std::uint32_t>(data->entries.size()));
        data->entries.push_back(std::move(e));
    }
    return data;
}

const BookEntry* AddressBookData::find(ULONG size, const ENTRYID* id) const {
    for (const BookEntry& e : entries)
        if (sameId(e.entryId, size, id)) return &e;
    return nullptr;
}

bool AddressBookData::isContainer(ULONG size, const ENTRYID* id) const {
    return sameId(containerId, size, id);
}

}  // namespace wab
