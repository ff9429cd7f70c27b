// Properties of the address book's objects and how they are handed out as
// SPropValue arrays in the address book's buffers.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "mailclient/addressbook/address_book_data.h"
#include "mailclient/addressbook/wab_interfaces.h"

namespace wab {

struct Prop {
    ULONG tag;
    std::variant<LONG, std::string, std::vector<BYTE>> data;
};

inline constexpr HRESULT MAPI_W_ERRORS_RETURNED = 0x00040380;

std::vector<Prop> entryProps(const BookEntry& entry);
std::vector<Prop> containerProps(const AddressBookData& book);

// The properties named by `tags` (all of them when null) as one buffer;
// a named property that is missing is given as PT_ERROR / MAPI_E_NOT_FOUND
// and the result is then MAPI_W_ERRORS_RETURNED.
HRESULT handOutProps(const std::vector<Prop>& props, const SPropTagArray* tags, ULONG* count,
                     SPropValue** values);

}  // namespace wab
