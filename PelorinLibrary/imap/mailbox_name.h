// How a mailbox argument becomes a folder name: surrounding quotes and a
// leading "~/" go, and the Korean Inbox name (in modified UTF-7) becomes
// "inbox". A name with a ".." level would lead out of the mailbox root and
// becomes empty, like a name given as "".
#pragma once

#include <string>

namespace pelorin {

std::string NormaliseMailboxName(const std::string& argument);

}  // namespace pelorin
