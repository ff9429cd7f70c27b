// The process-wide address-book state behind the four address-book exports.
#pragma once

#include <string>

namespace pelorin::wab {

// The address-book file name handed to the address book when it is opened;
// empty (the user's own address book) unless a host or test sets it.
std::string& addressBookFileName();

}  // namespace pelorin::wab
