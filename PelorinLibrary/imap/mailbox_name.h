// How a mailbox argument becomes a folder name: surrounding quotes and a
// leading "~/" go, and the Korean Inbox name (in modified UTF-7) becomes
// "inbox". A name with a ".." level would lead out of the mailbox root and
// becomes empty, like a name given as "".
#pragma once

#include <string>
#include <string_view>

namespace pelorin {

std::string NormaliseMailboxName(const std::string& argument);

// Whether a mailbox argument may name a folder: not when it holds a NUL or
// another control character. A NUL cuts the path the system sees short of
// the name the store works with (a walk below such a name never ends), and
// no client names a folder with a control character.
bool IsUsableMailboxArgument(std::string_view argument);

}  // namespace pelorin
