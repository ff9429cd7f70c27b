// Contacts as vCard files (version 3.0 or 4.0, one card per file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store {

struct Contact {
    std::string fullName;             // FN
    std::vector<std::string> emails;  // EMAIL lines in file order
};

// Reads the first card of a file; unknown lines are ignored.
Contact parseVCard(std::string_view text);
// A vCard 3.0 text for the contact.
std::string writeVCard(const Contact& contact);

}  // namespace mailclient::store
