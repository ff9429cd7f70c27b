// Feeds arbitrary address-book files to the vCard reader; what it reads is
// written as a card and read back, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mailclient/model/store/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mailclient::store;
    const Contact contact = parseVCard(std::string_view(reinterpret_cast<const char*>(data), size));
    const Contact again = parseVCard(writeVCard(contact));
    if (again.fullName != contact.fullName || again.emails != contact.emails) __builtin_trap();
    return 0;
}
