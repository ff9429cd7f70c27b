// Contacts as vCard files (version 3.0 or 4.0, one card per file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store {

struct Contact {
    std::string fullName;             // FN
    std::vector<std::string> emails;  // EMAIL lines in file order
};

// How much of a contact file is read: a card is a few lines, perhaps with a
// small photo, and its addresses come long before this; the rest of a larger
// file (damaged, or not a card at all) is never read.
inline constexpr std::size_t kContactCardLimit = std::size_t(4) << 20;

// Reads the first card of a file; unknown lines are ignored.
Contact parseVCard(std::string_view text);
// A vCard 3.0 text for the contact.
std::string writeVCard(const Contact& contact);

}  // namespace mailclient::store
